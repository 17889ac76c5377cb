#pragma once

#include "transfer/httppicfun.h"

#include <QObject>
#include <QString>

// One download of a pack file to its final path. Two writers must never share
// one file, so there is at most one transfer per final path: a request for a
// path already in flight joins that transfer and hears the same outcome.
// Lives on the GUI thread; deletes itself after it has reported.
class EmojiPacketTransfer : public QObject
{
    Q_OBJECT

public:
    // The transfer in flight for the path, or a new one that has started.
    // Connect to signal_downloadPicDone right away; it comes from the event
    // loop, never from inside this call.
    static EmojiPacketTransfer *fetch(const QString &localPath, const QString &objectId,
                                      const QString &fileName);
    // Transfers under way, for the tests.
    static int inFlight();

signals:
    void signal_downloadPicDone(Error_Code nCode, const QString &errorStr,
                                const QString &requestId);

private slots:
    void slot_downloadPicDone(Error_Code nCode, const QString &errorStr, const QString &requestId);

private:
    explicit EmojiPacketTransfer(const QString &localPath);
    ~EmojiPacketTransfer() override;

    QString m_localPath;
};
