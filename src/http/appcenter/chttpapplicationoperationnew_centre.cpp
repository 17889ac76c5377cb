// The application centre: its tree, its list, a group expanded, a group's
// tree from the IM centre host, and the search by name.
#include "appcenter/appcenterlistreader.h"
#include "appcenter/appcenteroperationsupport.h"
#include "appcenter/chttpapplicationoperationnew.h"
#include "constants/endpointregistry.h"
#include "core/httpreplyreader.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"

using AppCenterOperationSupport::formValue;
using AppCenterOperationSupport::operationLog;

// Sends five read requests for the application centre and turns their replies into signals. Each
// request method builds a form body and hands it to postOperation with a finish slot and a failure
// callback. The tree, the list and the search share finishResultList, steered by a ResultListReply
// of codes and callbacks, while the two group slots check their replies themselves. What a reply
// needs from its request, such as groupId and readerKind, is kept in members, which must still
// hold that request's values when the slot or the callback runs.
void CHttpApplicationOperationNew::listAppCenterTree(QString role, QString version)
{
    // Without a role the body starts with "&": the service expects it so.
    const QString rid = role.isEmpty() ? QString() : QStringLiteral("rid=") + formValue(role);
    // For role r1 and version 5 the body is rid=r1&dcType=pc&version=5. A failure has a signal of
    // its own without arguments, whereas a refused code comes back through the finish signal.
    postOperation({ "listAppCenterTree",
                    QStringLiteral("Entry Fun listAppCenterTree roleid = ") + role
                        + QStringLiteral("version = ") + version,
                    getUrlMdmobileAdminWorkbenchListAppCenterTree(), 3,
                    &CHttpApplicationOperationNew::slot_listAppCenterTreeFinish,
                    rid + QStringLiteral("&dcType=pc&version=") + formValue(version),
                    [this] { emit signal_listAppCenterTreeFail(); } });
}

void CHttpApplicationOperationNew::listAppsInCenterRequest(QString role)
{
    // Unlike the tree request, this one sends rid= even when the role is empty. A failure uses the
    // same signal as success, with false and an empty list.
    postOperation({ "listAppsInCenterRequest",
                    QStringLiteral("Entry Fun listAppsInCenterRequest roleid = ") + role,
                    getUrlMdmobileAdminWorkbenchListAppsInCenter(), 3,
                    &CHttpApplicationOperationNew::slot_listAppsInCenterFinish,
                    QStringLiteral("dcType=pc&rid=") + formValue(role), [this] {
                        emit signal_listAppsInCenterFinish(false, QList<CApplicationDataNew>());
                    } });
}

void CHttpApplicationOperationNew::listGroupApplication(QString role, QString group, int kind)
{
    postOperation({ "listGroupApplication",
                    QStringLiteral("Entry Fun listGroupApplication roleid = ") + role
                        + QStringLiteral("groupId = ") + group,
                    getUrlMdmobileAdminWorkbenchExpandGroup(), 4,
                    &CHttpApplicationOperationNew::slot_listGroupApplicationFinish,
                    QStringLiteral("id=") + formValue(group) + QStringLiteral("&rid=")
                        + formValue(role) + QStringLiteral("&dcType=pc"),
                    [this] {
                        // groupId is read when the callback runs, not when it is built, so the
                        // failure names the group stored by the step below.
                        emit signal_listGroupApplicationFinish(false, groupId,
                                                               CApplicationDataNew());
                    } },
                  [&] {
                      // The captures refer to the parameters, so this step must run before
                      // listGroupApplication returns. kind is not sent; the finish slot passes it
                      // to readAppNode.
                      groupId = group;
                      readerKind = kind;
                  });
}

void CHttpApplicationOperationNew::listGroupTreeApplication(QString group)
{
    // The body holds the group alone, without dcType or rid. The group is also stored, because
    // both outcomes name it and readGroupTree needs it.
    postOperation({ "listGroupTreeApplication",
                    QStringLiteral("Entry Fun listGroupTreeApplication "),
                    getUrlCenterWorkbenchListGroupTree(), std::nullopt,
                    &CHttpApplicationOperationNew::slot_listGroupTreeApplicationFinish,
                    QStringLiteral("groupId=") + formValue(group),
                    [this] {
                        emit signal_listGroupTreeApplicationFinish(false, groupId,
                                                                   QList<CApplicationDataNew>());
                    } },
                  [&] { groupId = group; });
}

void CHttpApplicationOperationNew::searchRequest(QString role, QString searchKey)
{
    // The lower-cased key is sent while the log keeps the typed one: Mail goes out as
    // dcType=pc&name=mail. With an empty key the name field is left out altogether.
    const QString key = searchKey.toLower();
    postOperation(
        { "searchRequest",
          QStringLiteral("Entry fun searchRequest SearchKey=") + searchKey
              + QStringLiteral("roleId: ") + role,
          getUrlMdmobileAdminWorkbenchSearchAppByName(), 2,
          &CHttpApplicationOperationNew::slot_searchRequestFinish,
          key.isEmpty() ? QStringLiteral("dcType=pc")
                        : QStringLiteral("dcType=pc&name=") + formValue(key),
          [this] { emit signal_applicationSearchFinish(false, QList<CApplicationDataNew>()); } });
}

// Common end of the tree, list and search replies. It works from the outside in: status and body,
// then the fields, then the code, then the records, and success is emitted only when all of them
// hold. The callbacks in list are called before this method returns, so a slot can pass them as
// temporaries.
void CHttpApplicationOperationNew::finishResultList(QNetworkReply *reply,
                                                    const ResultListReply &list)
{
    // Without a reader there is nothing to judge, so no signal and no sample come from here.
    const std::optional<HttpReplyReader> reader = takeReply(reply, QString());
    if (!reader)
        return;
    // A status of 0 is logged as empty text, not as a number.
    const QString statusText = reader->status() ? QString::number(reader->status()) : QString();
    operationLog() << list.logLabel << statusText;

    // Every status but a usable 200 is a failure of its own kind here: the
    // passport holder is not told of 302 or 480.
    if (!hasReadableBody(*reader) || reader->body().isEmpty() || !reader->isAnswered()) {
        failBusiness(*reader);
    } else {
        JsonReader in(reader->root());
        // A code that is none (real, beyond an int, an object) is refused as
        // it was written; a missing one reads "0" or empty, as the list says.
        const std::optional<QString> refused = AppCenterOperationSupport::refusedCode(
            reader->root(), {},
            list.missingCodeIsZero ? HttpReplyReader::MissingIsZero
                                   : HttpReplyReader::MissingFails);
        // No code is named as accepted above, so that 0 too comes back as text and successCodes
        // alone decides. If nothing comes back, code is empty, which none of the lists here
        // accepts.
        const QString code = refused ? *refused : QString();
        const QString description = in.readText("desc");
        const QString version = list.readsVersion ? in.readText("version") : QString();
        QList<CApplicationDataNew> records;
        const Json::Value &given = in.value("code");
        // Asked after desc and version have been read, so that a bad one is caught here. An array
        // or object as code is a malformed reply rather than a refusal, and must be sorted out
        // before the code is compared.
        if (in.failed() || given.isArray() || given.isObject()) {
            failBusiness(*reader);
        } else if (!list.successCodes.contains(code)) {
            // The record is filled before the error is reported. For the centre tree, which
            // accepts 0 and 4, a code of 7 ends here: 7 and its desc are recorded, and emitRefusal
            // passes 7 on.
            monitorRecord.resultCode = code;
            monitorRecord.errorText = description;
            reportBusinessError(*reader);
            list.emitRefusal(code, version);
        } else if (!list.build(in.value("result"), &records)) {
            // Records read before the fault go away with the local list, so the receiver is not
            // given a partial one.
            failBusiness(*reader);
        } else {
            list.emitSuccess(code, records, version);
        }
    }
    // Reached by success and failure alike, after the outcome has been dealt with.
    reportSample();
}

void CHttpApplicationOperationNew::slot_listAppCenterTreeFinish(QNetworkReply *pReply)
{
    // Codes 0 and 4 both succeed, and the signal carries the code so that the receiver can tell
    // them apart. A missing code reads as 0 and so passes as well. A refused code uses the same
    // signal with an empty list.
    finishResultList(
        pReply,
        { QStringLiteral("slot_listAppCenterTreeFinish(),httpStatusCode="),
          { QStringLiteral("0"), QStringLiteral("4") },
          true,
          true,
          [this](const Json::Value &result, QList<CApplicationDataNew> *records) {
              return AppCenterListReader::readCentreEntries(result, knownApps, records);
          },
          [this](const QString &code, const QList<CApplicationDataNew> &records,
                 const QString &version) {
              emit signal_listAppCenterTreeFinish(code, records, version);
          },
          [this](const QString &code, const QString &version) {
              emit signal_listAppCenterTreeFinish(code, QList<CApplicationDataNew>(), version);
          } });
}

void CHttpApplicationOperationNew::slot_listAppsInCenterFinish(QNetworkReply *pReply)
{
    // Here a missing code reads as empty, which is not 0, so the reply is refused and goes to
    // pendingFailure.
    finishResultList(
        pReply,
        { QStringLiteral("slot_listAppsInCenterFinish(),httpStatusCode="),
          { QStringLiteral("0") },
          false,
          true,
          [](const Json::Value &result, QList<CApplicationDataNew> *records) {
              // The entries are read against an empty set of known applications, where the tree
              // passes knownApps.
              return AppCenterListReader::readCentreEntries(result, {}, records);
          },
          [this](const QString &, const QList<CApplicationDataNew> &records, const QString &) {
              emit signal_listAppsInCenterFinish(true, records);
          },
          [this](const QString &, const QString &) { pendingFailure(); } });
}

void CHttpApplicationOperationNew::slot_searchRequestFinish(QNetworkReply *pReply)
{
    // version is not read for a search. A missing code is refused, as in
    // slot_listAppsInCenterFinish.
    finishResultList(
        pReply,
        { QStringLiteral("slot_searchRequestFinish(),httpStatusCode="),
          { QStringLiteral("0") },
          false,
          false,
          &AppCenterListReader::readSearchResults,
          [this](const QString &, const QList<CApplicationDataNew> &records, const QString &) {
              emit signal_applicationSearchFinish(true, records);
          },
          [this](const QString &, const QString &) { pendingFailure(); } });
    operationLog() << "exit fun slot_searchRequestFinish";
}

void CHttpApplicationOperationNew::slot_listGroupApplicationFinish(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_listGroupApplicationFinish statusCode = "));
    if (!reader)
        return;
    if (!hasReadableBody(*reader)) {
        failOnStatus(*reader, true);
    } else if (!reader->isAnswered()) {
        failBusiness(*reader);
    } else {
        // Only 0 passes, and a missing code counts as 0.
        const std::optional<QString> refused = AppCenterOperationSupport::refusedCode(
            reader->root(), { 0 }, HttpReplyReader::MissingIsZero);
        CApplicationDataNew group;
        // Set before readAppNode, so that the known applications are in place while the node is
        // read.
        group.knownApps = knownApps;
        if (refused) {
            monitorRecord.resultCode = *refused;
            // The whole body is recorded as the error text, where finishResultList records only
            // desc.
            monitorRecord.errorText = reader->bodyText();
            failBusiness(*reader);
        } else if (!group.readAppNode(1, QString(), reader->root()["result"], readerKind)) {
            failBusiness(*reader);
        } else {
            emit signal_listGroupApplicationFinish(true, groupId, group);
        }
    }
    reportSample();
    operationLog() << "exit fun slot_listGroupApplicationFinish";
}

// Passes the same checks in the same order as slot_listGroupApplicationFinish, but fills a list
// instead of a single node, and tells failOnStatus false instead of true.
void CHttpApplicationOperationNew::slot_listGroupTreeApplicationFinish(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader = takeReply(pReply, QString());
    if (!reader)
        return;
    if (!hasReadableBody(*reader)) {
        failOnStatus(*reader, false);
    } else if (!reader->isAnswered()) {
        failBusiness(*reader);
    } else {
        const std::optional<QString> refused = AppCenterOperationSupport::refusedCode(
            reader->root(), { 0 }, HttpReplyReader::MissingIsZero);
        QList<CApplicationDataNew> records;
        if (refused) {
            monitorRecord.resultCode = *refused;
            monitorRecord.errorText = reader->bodyText();
            failBusiness(*reader);
        } else if (!AppCenterListReader::readGroupTree(reader->root()["result"], groupId,
                                                       &records)) {
            failBusiness(*reader);
        } else {
            emit signal_listGroupTreeApplicationFinish(true, groupId, records);
        }
    }
    reportSample();
}
