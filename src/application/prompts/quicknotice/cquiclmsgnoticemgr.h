#pragma once

#include <QMutex>
#include <QObject>
#include <QTimer>

struct MessageData;

// Meant to collect quick notices: it works out a notice's texts but keeps
// none of them yet, and its timer does nothing. Made on first use, never
// destroyed.
class CQuiclMsgNoticeMgr : public QObject
{
    Q_OBJECT

public:
    static CQuiclMsgNoticeMgr *instance();

    // The sender line, avatar path and message line of the notice; always true.
    bool addNotice(const QString &jid, const MessageData *message);
    void startTimer();

public slots:
    void slot_timeout();

private:
    CQuiclMsgNoticeMgr();

    QMutex m_mutex;
    QTimer m_timer;
};
