#pragma once

#include "core/serviceclientcall.h"
#include "records/feed/favoritedata.h"

#include <QList>
#include <QObject>
#include <QString>

class QNetworkReply;
class QTimer;

// The client of the favourites API, one call per object: a page of the
// user's favourites, optionally narrowed by a search text
// (getFavoriteList), removing one (deleteFavorite) and adding one
// (addFavorite). Every call ends in exactly one result signal, then the
// object deletes itself.
//
// The list waits 20 s for its answer (listTimer, scaled by TimeoutScale);
// the other two rest on the session's own time-out, which hands over a
// failed reply (status 0). A 480 tells the passport server that the login
// expired and ends in the call's failure with 480; a 999 is the service
// running degraded. Failures of the service go to the monitor as
// "lumex-favorite-20001".
class HttpFavorite : public QObject
{
    Q_OBJECT

public:
    static constexpr int kListTimeoutMs = 20000;

    explicit HttpFavorite(QObject *parent = nullptr);
    ~HttpFavorite() override;

    void getFavoriteList(int pageNo, int pageSize, const QString &searchText);
    void deleteFavorite(qint64 favoriteCode);
    void addFavorite(const FavoriteData &favorite);

signals:
    // nTotalCount is the service's "totalCount", not the number of items kept.
    void signal_getFavoriteListFinished(bool bSucced, int nPageNumber, int nPageSize,
                                        int nTotalCount, QList<FavoriteData> favoriteDataList,
                                        int nStatusCode);
    void signal_addFavoriteFinished(bool bSucced, int nStatusCode);
    // nCode is the HTTP status.
    void signal_deleteFavoriteFinished(bool bSucced, qlonglong strFavoriteCode, int nCode);

protected slots:
    void slot_getFavoriteListFinished(QNetworkReply *pReply);
    void slot_addFavoriteFinished(QNetworkReply *pReply);
    void slot_deleteFavoriteFinished(QNetworkReply *pReply);
    void slot_getFavoriteListTimeOut();

private:
    ServiceClientCall::Request request(const QString &url) const;
    // The overdue notice after a 480; true when the reply had one.
    static bool noticeOverdue(const ServiceClientCall::Reply &reply);
    // An answer, or a body that did not parse, at status 200.
    static bool isAnswerAt200(const ServiceClientCall::Reply &reply);
    void resolveGetFavoriteListJson(const ServiceClientCall::Reply &reply);
    void emitListFailure(int status);
    void finish();

    ServiceClientCall m_call;
    int nPageNumber = 0;
    int nPageSize = 0;
    QString searchText;
    qint64 strFavoriteCode = 0;
    QTimer *listTimer;
};
