#pragma once

#include "monitor/httpmonitorrecord.h"

#include <QObject>

class CHttpSession;
class QNetworkReply;

// Fetches a ticket from the ticket endpoint in one blocking call and
// returns the reply body. One-shot: create it, call requestSuperTicket once,
// take the text; the object deletes itself afterwards. The call waits until
// the reply arrives, at most kLimitMs (scaled by TimeoutScale); a later reply
// is aborted and the result is empty. The ticket is never logged.
class httpSuperTicket : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLimitMs = 1000;

    explicit httpSuperTicket(QObject *parent = nullptr);
    ~httpSuperTicket() override;

    // Events of the whole application are processed while it waits.
    QString requestSuperTicket();

signals:
    void signal_finished();

public slots:
    void slot_modifyPwdReply(QNetworkReply *reply);

private:
    CHttpSession *m_session;
    QNetworkReply *m_reply = nullptr;
    HttpMonitorRecord m_monitor;
    qint64 m_startTime = 0;
};
