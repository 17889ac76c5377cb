#pragma once

#include "bodies/cardmessageitem.h"

#include <QList>

// Body of a card message: a head and a list of elements.
struct CardMessageContent
{
    // Appends one item per element of the body, whatever its kind; only the
    // parts of the element's kind are filled, and an element of a kind not read
    // here is kept whole in the item's json.
    bool fromJson(const QString &body);
    // An item of a kind not read here is written back as it came in; what this
    // writes always reads back.
    QString toJson() const;

    QString title;
    QString bg_color;
    QString uri;
    QString pc;
    QString mobile;
    QList<CardMessageItem> body;
};

Q_DECLARE_METATYPE(CardMessageContent)
