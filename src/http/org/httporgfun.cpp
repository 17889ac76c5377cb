/*
 * Sends the tree, location, search and presence requests through one shared call object and turns
 * each reply into a Qt signal. The tree, locate and search methods store their kind and arguments
 * before sending, because the reply slots, the retries and the failure signals read them back
 * later. A reply slot first tries a quick reading of the body text, then goes by the outcome, and
 * looks at the HTTP status only when no outcome branch has settled the call. Time-outs and failed
 * statuses share one attempt counter, so together they cannot cause more than three sends. A
 * result or failure signal goes out before the call is ended.
 */
#include "org/httporgfun.h"

#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "org/contactsearchreader.h"
#include "org/orgreplyreader.h"
#include "settings/usersettingdata.h"

#include <QNetworkReply>

namespace {

ServiceClientCall::Options orgCallOptions()
{
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::SampleAndBusiness;
    options.codeAsText = false;
    // Every code of a readable reply is an answer of the service.
    options.passportBranches = true;
    return options;
}

// Shared by the tree, locate and presence requests; the search request sets no raw headers.
const QList<QPair<QByteArray, QByteArray>> kPcClientAgent { { "User-Agent", "PcClient" } };

// The business tags of a located branch's service codes.
QString locationTag(qint64 code)
{
    // A code without a tag, such as 10003, gives a null string, and slot_locateOrg then reports
    // nothing but still fails the call.
    switch (code) {
    case 10001:
        return QStringLiteral("lumex-org-20003");
    case 10002:
        return QStringLiteral("lumex-org-20004");
    case 10006:
        return QStringLiteral("lumex-org-20005");
    case 10007:
        return QStringLiteral("lumex-org-20006");
    case 20001:
        return QStringLiteral("lumex-org-20007");
    case 20002:
        return QStringLiteral("lumex-org-20008");
    default:
        return QString();
    }
}

// Same contract as locationTag(), for the search service's negative codes: an empty result means
// there is nothing to report.
QString searchTag(qint64 code)
{
    switch (code) {
    case -1215:
        return QStringLiteral("lumex-search-20001");
    case -1216:
        return QStringLiteral("lumex-search-20002");
    case -1217:
        return QStringLiteral("lumex-search-20003");
    default:
        return QString();
    }
}

// The code of a reply read straight from its text; the parsed body judges
// the others. The readers take only codes within an int, so a reply read
// from its text is always judged by its code.
template<typename Result> std::optional<qint64> plainCode(const std::optional<Result> &read)
{
    // Only the code is handed on and "ok" is not looked at, so each slot checks "ok" itself before
    // it uses the result.
    return read ? std::optional<qint64>(read->code) : std::nullopt;
}

ContactSearchReader::Account loggedInAccount()
{
    ContactSearchReader::Account account;
    account.companyCode = CommonFun::getCompanyCode();
    // Without user settings the directory stays empty and the search reply is still read.
    if (const UserSettingData *settings = CommonFun::getUserSettings())
        account.dataDirectory = settings->strUserDir;
    return account;
}

} // namespace

HttpOrgFun::HttpOrgFun(QObject *parent)
    : QObject(parent)
    , m_call(this, orgCallOptions())
{
    // The presences travel by name in queued signals, as the other results do.
    static const int presenceMapType
        = qRegisterMetaType<QMap<QString, PresenceData>>("QMap<QString,PresenceData>");
    // The static exists only for its initializer, which registers the type once per process
    // however many objects are created.
    Q_UNUSED(presenceMapType)
    m_call.setTimeoutSlot(this, &HttpOrgFun::slot_timeout);
}

HttpOrgFun::~HttpOrgFun() = default;

void HttpOrgFun::searchOrg(const QString &orgId, const QString &companyCode)
{
    // Kind and arguments are stored before the send, since sendAgain() and failCurrent() work from
    // them alone. The company code is not part of the request; it is kept to be handed back with
    // the elements.
    requestKind = KindTree;
    strSearchOrgElementId = orgId;
    strCompanyCode = companyCode;
    ServiceClientCall::Request request;
    request.url = getUrlCenterOrganizationGetOrgAndEmp();
    request.body.text(QStringLiteral("orgId"), orgId);
    request.rawHeaders = kPcClientAgent;
    request.module = QStringLiteral("org");
    request.activityName = QStringLiteral("Organizationtree");
    m_call.send(request, this, &HttpOrgFun::slot_searchOrg);
}

void HttpOrgFun::locateOrg(const QString &strFrdJid, bool isOrg)
{
    IMLOG_DEBUG << "enter HttpOrgFun::locateOrg-strFrdJid:" << strFrdJid;
    requestKind = KindLocate;
    // The parameter hides the member of the same name, hence "this->". On a repeat sendAgain()
    // passes the member itself, so this becomes a self-assignment, which QString allows.
    this->strFrdJid = strFrdJid;
    bIsOrg = isOrg;
    ServiceClientCall::Request request;
    request.url = getUrlCenterOrganizationGetPCLocation();
    request.body.text(QStringLiteral("empId"), strFrdJid)
        .text(QStringLiteral("type"), isOrg ? QStringLiteral("ORG") : QStringLiteral("EMP"));
    request.rawHeaders = kPcClientAgent;
    request.module = QStringLiteral("org");
    request.activityName = QStringLiteral("Organizationtree");
    m_call.send(request, this, &HttpOrgFun::slot_locateOrg);
    IMLOG_DEBUG << "exit HttpOrgFun::locateOrg-strFrdJid:" << strFrdJid;
}

void HttpOrgFun::fuzzySearchOrg(const QString &strSearchText, const int &containOrg,
                                const int &pageNo, const int &pageSize)
{
    // Paging and the organisation flag are kept as given, so a repeat asks for the same page. Only
    // containOrg 1 is sent as "true"; a 2, for example, is stored as 2 and sent as "false", on the
    // first send and on a repeat alike.
    requestKind = KindSearch;
    this->strSearchText = strSearchText;
    nContainOrg = containOrg;
    nPageNo = pageNo;
    nPageSize = pageSize;
    ServiceClientCall::Request request;
    request.url = getUrlCenterUserSearch();
    request.body.text(QStringLiteral("searchText"), strSearchText)
        .text(QStringLiteral("containOrg"),
              containOrg == 1 ? QStringLiteral("true") : QStringLiteral("false"))
        .number(QStringLiteral("pageNo"), pageNo)
        .number(QStringLiteral("pageSize"), pageSize);
    request.module = QStringLiteral("search");
    request.activityName = QStringLiteral("Searchforacontactororganization");
    m_call.send(request, this, &HttpOrgFun::slot_fuzzySearchOrg);
}

void HttpOrgFun::batchGetFriendsPresence(QStringList userIds)
{
    // QString() compares equal to an empty string, so both null and empty ids go: "a", "", "b" is
    // sent as "a,b". An empty list is still sent, with an empty text. requestKind is left at
    // KindNone here, which is what keeps sendAgain() from repeating this request.
    userIds.removeAll(QString());
    ServiceClientCall::Request request;
    request.url = getUrlCenterUserBatchGetPresences();
    request.body.text(QStringLiteral("userIds"), userIds.join(QLatin1Char(',')));
    request.rawHeaders = kPcClientAgent;
    m_call.send(request, this, &HttpOrgFun::slot_batchGetFriendsPresence);
}

void HttpOrgFun::slot_timeout()
{
    if (!m_call.timeoutBegins())
        return;
    IMLOG_WARN << "time out";
    m_call.reportTimeoutSample();
    // nAttempt counts sends, the first included: time-outs at 1 and 2 send again, one at 3 fails
    // the call with status 0, as there is no HTTP status to pass on. For a presence request
    // sendAgain() does nothing, so only the counter moves.
    if (nAttempt >= 3) {
        // The presence request has no kind: its reply, or the session's
        // abort, still ends it.
        if (requestKind != KindNone)
            failCurrent(0);
        return;
    }
    sendAgain();
    ++nAttempt;
}

void HttpOrgFun::slot_searchOrg(QNetworkReply *pReply)
{
    // The lambda fills this while takeReply() runs, so it must be declared outside and captured by
    // reference. If it stays empty, the parsed root is read further down instead.
    std::optional<OrgReplyReader::Result> plain;
    const std::optional<ServiceClientCall::Reply> reply
        = m_call.takeReply(pReply, [&plain](const QByteArray &body) {
              plain = OrgReplyReader::readTreePlain(body);
              return plainCode(plain);
          });
    if (!reply)
        return;
    switch (reply->outcome()) {
    case ServiceClientCall::Succeeded: {
        const OrgReplyReader::Result tree
            = plain ? *plain : OrgReplyReader::readTree(reply->root());
        // A reply with a good code can still have content of the wrong form, so the reader's own
        // verdict is checked before anything is emitted.
        if (!tree.ok) {
            IMLOG_ERROR << "HttpOrgFun::slot_searchOrg unreadable reply: " << tree.error;
            failCurrent(200);
            return;
        }
        emit signal_searchOrgElements(tree.elements, strCompanyCode);
        m_call.end();
        return;
    }
    case ServiceClientCall::Refused:
        // The service refused: whatever the reply lists is no department.
        IMLOG_ERROR << "HttpOrgFun::slot_searchOrg refused, " << reply->error();
        // The same code 10006 has another tag in locationTag(); the tags belong to the request,
        // not to the code alone.
        if (reply->code() == 10006)
            m_call.reportBusiness(QStringLiteral("lumex-org-20001"), reply->bodyText());
        failCurrent(200);
        return;
    case ServiceClientCall::Unreadable:
        IMLOG_ERROR << "HttpOrgFun::slot_searchOrg unreadable reply: " << reply->error();
        failCurrent(200);
        return;
    case ServiceClientCall::LoginExpired:
        failCurrent(480);
        return;
    default:
        break;
    }
    // Reached only by outcomes not handled above. 401 and 403 are final and end the call at once,
    // while the default branch uses up an attempt.
    switch (reply->status()) {
    case 401:
        failCurrent(401);
        break;
    case 403:
        m_call.reportBusiness(QStringLiteral("lumex-org-20002"), reply->bodyText());
        failCurrent(403);
        break;
    default: // 204, 302 and every other status, none included
        retryOrFail(reply->status());
        break;
    }
}

void HttpOrgFun::slot_locateOrg(QNetworkReply *pReply)
{
    std::optional<OrgReplyReader::Result> plain;
    const std::optional<ServiceClientCall::Reply> reply
        = m_call.takeReply(pReply, [&plain](const QByteArray &body) {
              plain = OrgReplyReader::readLocationPlain(body);
              return plainCode(plain);
          });
    if (!reply)
        return;
    IMLOG_DEBUG << "HttpOrgFun::slot_locateOrg-nStatusCode:" << reply->status();
    switch (reply->outcome()) {
    case ServiceClientCall::Succeeded: {
        const OrgReplyReader::Result branch
            = plain ? *plain : OrgReplyReader::readLocation(reply->root());
        if (!branch.ok) {
            IMLOG_ERROR << "HttpOrgFun::slot_locateOrg unreadable reply: " << branch.error;
            failCurrent(200);
            return;
        }
        emit signal_locateOrgElements(branch.elements, strFrdJid);
        m_call.end();
        return;
    }
    case ServiceClientCall::Refused: {
        IMLOG_ERROR << "HttpOrgFun::slot_locateOrg refused, " << reply->error();
        const QString tag = locationTag(reply->code());
        // The failure is signalled whether or not the code has a tag; the tag only decides about
        // the report.
        if (!tag.isEmpty())
            m_call.reportBusiness(tag, reply->bodyText());
        failCurrent(200);
        return;
    }
    case ServiceClientCall::Unreadable:
        IMLOG_ERROR << "HttpOrgFun::slot_locateOrg unreadable reply: " << reply->error();
        failCurrent(200);
        return;
    case ServiceClientCall::LoginExpired:
        IMLOG_ERROR << "http error,errorCode=" << reply->status();
        failCurrent(480);
        return;
    default:
        break;
    }
    // Here 204, 401 and 403 are final answers given through signal_noLocate rather than the
    // failure signal, and they are not retried. In slot_searchOrg() a 204 is retried instead.
    switch (reply->status()) {
    case 204:
    case 401:
        emit signal_noLocate(reply->status());
        m_call.end();
        break;
    case 403:
        m_call.reportBusiness(QStringLiteral("lumex-org-20009"), reply->bodyText());
        emit signal_noLocate(403);
        m_call.end();
        break;
    default:
        retryOrFail(reply->status());
        break;
    }
}

void HttpOrgFun::slot_fuzzySearchOrg(QNetworkReply *pReply)
{
    // Taken before takeReply() because the lambda needs it during that call; both ways of reading
    // then use the same account.
    const ContactSearchReader::Account account = loggedInAccount();
    std::optional<ContactSearchReader::Result> plain;
    const std::optional<ServiceClientCall::Reply> reply
        = m_call.takeReply(pReply, [&plain, &account](const QByteArray &body) {
              plain = ContactSearchReader::readPlain(body, account);
              return plainCode(plain);
          });
    if (!reply)
        return;
    switch (reply->outcome()) {
    case ServiceClientCall::Refused: {
        IMLOG_ERROR << "HttpOrgFun::slot_fuzzySearchOrg refused, " << reply->error();
        const QString tag = searchTag(reply->code());
        if (!tag.isEmpty())
            m_call.reportBusiness(tag, reply->bodyText());
        failCurrent(200);
        return;
    }
    case ServiceClientCall::Succeeded: {
        const ContactSearchReader::Result found
            = plain ? *plain : ContactSearchReader::read(reply->root(), account);
        if (!found.ok) {
            IMLOG_ERROR << "was error,json format error. result=" << found.error;
            failCurrent(200);
            return;
        }
        emit signal_searchFinished(found.users, found.count, found.departments, found.room,
                                   strSearchText);
        m_call.end();
        return;
    }
    case ServiceClientCall::Unreadable:
        IMLOG_ERROR << "was error,json format error. result=" << reply->error();
        failCurrent(200);
        return;
    case ServiceClientCall::LoginExpired:
        failCurrent(480);
        return;
    // There is no separate branch for 401 or 403 as in the tree and locate slots: whatever outcome
    // is left is retried until the third send has failed.
    default:
        retryOrFail(reply->status());
        return;
    }
}

void HttpOrgFun::slot_batchGetFriendsPresence(QNetworkReply *pReply)
{
    // No text reader is passed, so presences are read from the parsed root only.
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return;
    IMLOG_DEBUG << "HttpOrgFun::slot_batchGetFriendsPresence-nStatusCode:" << reply->status();
    if (reply->status() != 200)
        IMLOG_ERROR << "http error,errorCode=" << reply->status();
    // Only a readable set of presences returns from inside this block. An unreadable one is logged
    // and falls through to the failure signal below, as does every reply that did not succeed.
    if (reply->succeeded()) {
        const OrgReplyReader::PresenceResult presences
            = OrgReplyReader::readPresences(reply->root());
        if (presences.ok) {
            emit signal_batchReturnFriendPresence(presences.presences);
            m_call.end();
            return;
        }
        IMLOG_ERROR << "HttpOrgFun::slot_batchGetFriendsPresence unreadable reply: "
                    << presences.error;
    } else if (reply->status() == 200) {
        IMLOG_ERROR << "HttpOrgFun::slot_batchGetFriendsPresence no presences: " << reply->error();
    }
    // Every failure, 302 and 480 included (after the passport server's call).
    emit signal_locateOrgFail(strFrdJid);
    m_call.end();
}

void HttpOrgFun::retryOrFail(int status)
{
    IMLOG_ERROR << "http error,errorCode=" << status;
    // With nAttempt starting at 1, the first failure raises it to 2 and sends again, the second
    // raises it to 3 and sends the last time, and the third fails with its status. A time-out
    // counts too: one time-out and one failed status leave only the third send.
    if (nAttempt < 3) {
        ++nAttempt;
        sendAgain();
    } else {
        failCurrent(status);
    }
}

void HttpOrgFun::sendAgain()
{
    // Repeats go through the public methods, which store the same values again. Those methods must
    // not reset nAttempt, or a failing request would be repeated without end.
    switch (requestKind) {
    case KindTree:
        searchOrg(strSearchOrgElementId, strCompanyCode);
        break;
    case KindLocate:
        locateOrg(strFrdJid, bIsOrg);
        break;
    case KindSearch:
        fuzzySearchOrg(strSearchText, nContainOrg, nPageNo, nPageSize);
        break;
    default:
        break;
    }
}

void HttpOrgFun::failCurrent(int status)
{
    // Only the tree's failure signal carries the status; locate and search drop it and return the
    // text they were asked with. KindNone emits nothing, yet the call is still ended.
    switch (requestKind) {
    case KindTree:
        emit searchOrgFail(strSearchOrgElementId, status);
        break;
    case KindLocate:
        emit signal_locateOrgFail(strFrdJid);
        break;
    case KindSearch:
        emit signal_fuzzySearchFail(strSearchText);
        break;
    default:
        break;
    }
    m_call.end();
}
