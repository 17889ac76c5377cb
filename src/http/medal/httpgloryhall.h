#pragma once

#include "core/serviceclientcall.h"
#include "records/contacts/medainfodata.h"

#include <QList>
#include <QObject>
#include <QString>

class QNetworkReply;

namespace Json {
class Value;
}

// The client of the medal API (a user's hall of glory): the medals a user
// shows, or all of a user's medals a page at a time. One operation per
// client, ending in exactly one result signal with the user id asked about:
// true with the medals in reply order, or false with none (a status other
// than 200, 480 included, a reply that does not read, a code other than 0 or
// "0", or 20 s without an answer, after which the request is aborted). The
// client then deletes itself.
class HttpGloryHall : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 20000;
    enum RequestKind { ShownMedals = 0, AllMedals = 1 };

    explicit HttpGloryHall(QObject *parent = nullptr);
    ~HttpGloryHall() override;

    void getConfigShowMedals(const QString &userId);
    void getAllMedalsByPage(const QString &userId, int pageNo, int pageSize);

    // The medals of a successful reply's "data": the elements of its
    // "content" array (object elements only), read for `kind`. Empty when
    // "data" is no object or "content" no array.
    static QList<MedaInfoData> readMedals(const Json::Value &data, int kind);

signals:
    void signal_getConfigShowMedalsFinished(bool bSucced, QString strJid,
                                            QList<MedaInfoData> dataList);
    void signal_getAllMedalsByPageFinished(bool bSucced, QString strJid,
                                           QList<MedaInfoData> dataList);

protected slots:
    void slot_requestFinished(QNetworkReply *pReply);
    void slot_oprateTimeOut();

private:
    void send(const QString &url, const ServiceClientCall::Form &body);
    void emitResult(bool success, const QList<MedaInfoData> &medals);
    void resolveReply(const ServiceClientCall::Reply &reply);

    ServiceClientCall m_call;
    int m_requestKind = ShownMedals;
    QString m_userId;
};
