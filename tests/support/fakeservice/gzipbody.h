#pragma once

#include <QByteArray>

// A gzip body made without ever holding what it inflates to: `head`, then
// `fillBytes` copies of `fill`, then `tail`. A few kilobytes on the wire so
// stand for far more than any bound once inflated, the way a hostile reply
// would; made in a fraction of a second, also in a sanitizer build.
class GzipBody
{
public:
    static QByteArray make(const QByteArray &head, char fill, qint64 fillBytes,
                           const QByteArray &tail = QByteArray());
};
