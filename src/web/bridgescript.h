#pragma once

#include "pagekind.h"

#include <QString>
#include <QVector>

// The page bridge as the two scripts the profile runs at document creation in
// every frame, built from the rows of page kinds they serve.
class BridgeScript
{
public:
    // The page's own world: the kinds' objects, QCefQuery and QCefQueryCancel.
    static QString mainWorldSource(const QVector<PageKind> &rows);
    // The isolated world: the channel, the relay of frames and the events.
    static QString isolatedWorldSource(const QVector<PageKind> &rows);
    // The rows, the service's hosts and the names the two halves share, as JSON.
    static QByteArray tableJson(const QVector<PageKind> &rows);
};
