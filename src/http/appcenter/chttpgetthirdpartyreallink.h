#pragma once

#include "monitor/httpmonitorrecord.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// Finds the address a partner application's entry link really leads to. Such
// links go through the identity service, which answers the user's passport
// cookies with a redirect: the resolver fetches the link once, never following
// the redirect, and reports its "Location", or the link itself when the reply
// names none (a failed transfer, a refused certificate and a time-out of 5 s,
// scaled by TimeoutScale, included; the success flag is then still true). A
// "Location" other than an absolute http or https address (a local file, a
// script, a relative path) is refused, since the callers hand the result to a
// browser or to the system: the answer is then (false, ""). An empty link
// sends nothing and is answered with (false, "") too.
//
// The caller creates one resolver without a parent, connects one of the two
// result signals and calls GetThirdPartyRealLink; the resolver emits both
// signals once, the two-argument one first, and deletes itself; one still
// waiting when the application object goes is deleted then, its request
// aborted.
//
// The passport cookies go only to the service's own hosts; a link elsewhere is
// fetched without them. TLS is verified. Link and location are logged and
// sampled up to their path: their queries carry tickets and codes.
class CHttpGetThirdPartyRealLink : public QObject
{
    Q_OBJECT

public:
    explicit CHttpGetThirdPartyRealLink(QObject *parent = nullptr);
    ~CHttpGetThirdPartyRealLink() override;

    void GetThirdPartyRealLink(QString oldUrl, bool isInnerBrowser);

signals:
    void signal_GetThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink);
    void signal_GetThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink,
                                            bool bIsInnerBrower);

private slots:
    void slot_GetThirdPartyRealLinkFinish();
    void slot_ReplyTimeOut();

private:
    // Both signals, then the release.
    void answer(bool success, const QString &link);

    QNetworkAccessManager *manager;
    QNetworkReply *reply = nullptr;
    QTimer replyTimer;
    QString oldUrl;
    HttpMonitorRecord monitorRecord;
    bool isInnerBrowser = false;

    qint64 requestStartMs = 0;
    bool answered = false;
};
