#pragma once

#include "core/serviceclientcall.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/orgelement.h"
#include "records/contacts/presencedata.h"
#include "records/contacts/searchresponsedata.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;

// The client of the organisation and directory APIs, one call per object:
// a department's sub-departments and employees (searchOrg), a contact's or
// department's place in the tree with its branch (locateOrg), the contact
// search (fuzzySearchOrg) and the presences of several users
// (batchGetFriendsPresence). Each call ends in exactly one of its signals,
// then the object deletes itself.
//
// The tree, locate and search requests are sent up to three times in all
// after a failed status, a transfer failure or a time-out (10 s, scaled by
// TimeoutScale; the session's own abort normally comes first and ends in the
// reply slot). A 200 reply with code 0 (a missing code reads as 0) is an
// answer; another code (its business tag reported) or one that cannot be read
// is a failure (status 200 where the failure signal carries one).
// A 480 ends the call with its failure signal after the passport server's
// UserOverdue. The presence request is sent once.
class HttpOrgFun : public QObject
{
    Q_OBJECT

public:
    explicit HttpOrgFun(QObject *parent = nullptr);
    ~HttpOrgFun() override;

    void searchOrg(const QString &orgId, const QString &companyCode);
    void locateOrg(const QString &strFrdJid, bool isOrg);
    void fuzzySearchOrg(const QString &strSearchText, const int &containOrg, const int &pageNo,
                        const int &pageSize);
    void batchGetFriendsPresence(QStringList userIds);

signals:
    void signal_searchOrgElements(const OrgElementList &orgElementList,
                                  const QString &strCompanyCode);
    void searchOrgFail(QString strSearchOrgElementId, int nStatusCode);
    void signal_locateOrgElements(const OrgElementList &orgElementList, QString strFrdJid);
    void signal_locateOrgFail(QString strFrdJid);
    void signal_noLocate(int nStatusCode);
    void signal_searchFinished(const SearchResponseData &searchResData, const int iOrgCount,
                               const OrgElementList &orgElementList, const MucData &roomInfo,
                               const QString strSearchText = QString());
    void signal_fuzzySearchFail(QString strSearchText);
    void signal_batchReturnFriendPresence(QMap<QString, PresenceData> presenDataMap);

private slots:
    void slot_timeout();
    void slot_searchOrg(QNetworkReply *pReply);
    void slot_locateOrg(QNetworkReply *pReply);
    void slot_fuzzySearchOrg(QNetworkReply *pReply);
    void slot_batchGetFriendsPresence(QNetworkReply *pReply);

private:
    enum RequestKind { KindTree = 0, KindLocate = 1, KindSearch = 2, KindNone = -1 };

    // Sends the stored request of the current kind again, or ends the call
    // with its failure signal after the third send.
    void retryOrFail(int status);
    void sendAgain();
    void failCurrent(int status);

    int requestKind = KindNone;
    QString strFrdJid;
    QString strSearchText;
    QString strSearchOrgElementId;
    bool bIsOrg = false;
    int nAttempt = 1;
    QString strCompanyCode;
    // The search as the caller asked it; a repeated search asks the same.
    int nContainOrg = 1;
    int nPageNo = 1;
    int nPageSize = 20;
    ServiceClientCall m_call;
};
