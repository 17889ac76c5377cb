#pragma once

#include "pagekind.h"

#include <QVector>

// The page kinds of the bridge, in the render process's fixed creation order:
// where two kinds set the same window property the later row's object is the
// one a page sees, and a shared event tag is taken by the earlier row.
class PageKindTable
{
public:
    static const QVector<PageKind> &rows();
    // The row of that client name in the rows, -1 when none.
    static int indexOf(const QVector<PageKind> &rows, const QString &clientName);
};
