#pragma once

#include "records/urgent/duubuttonitem.h"

#include <QList>

// The request id of an urgent message and its parsed buttons.
struct DuuButtonRequest
{
    QString requestId;
    QList<DuuButtonItem> items;
};

Q_DECLARE_METATYPE(DuuButtonRequest)
