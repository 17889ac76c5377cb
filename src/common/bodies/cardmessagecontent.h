#pragma once

#include "bodies/cardmessageitem.h"

#include <QList>

// Body of a card message: a head and a list of elements.
struct CardMessageContent
{
    // Appends one item per element of the body, whatever its kind; only the
    // parts of the element's kind are filled.
    bool fromJson(const QString &body);
    // An item of an unknown kind is written as null.
    QString toJson() const;

    QString title;
    QString bg_color;
    QString uri;
    QString pc;
    QString mobile;
    QList<CardMessageItem> body;
};

Q_DECLARE_METATYPE(CardMessageContent)
