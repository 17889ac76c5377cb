#pragma once

#include "cardmessageitem.h"

#include <QList>

// Body of a card message: a head and a list of elements.
struct CardMessageContent
{
    QString title;
    QString bg_color;
    QString uri;
    QString pc;
    QString mobile;
    QList<CardMessageItem> body;
};

Q_DECLARE_METATYPE(CardMessageContent)
