// The lists of the workbench's first page: the user's applications, the
// popular, recommended and intelligent ones.
#include "appcenter/appcenterlistreader.h"
#include "appcenter/appcenteroperationsupport.h"
#include "appcenter/chttpapplicationoperationnew.h"
#include "constants/endpointregistry.h"
#include "core/httpreplyreader.h"
#include "json/jsonaccess.h"

using AppCenterOperationSupport::formValue;
using AppCenterOperationSupport::operationLog;

// Lets a list reply through only when it is a JSON object whose code is not refused. A refusal is
// reported here, but the failure answer is left to the caller: readPageList and
// slot_getIntelligentAppList both follow a false with pendingFailure(). *code is written on
// success only.
bool CHttpApplicationOperationNew::acceptListReply(const HttpReplyReader &reader, QString *code)
{
    if (!reader.isAnswered()) {
        reportBusinessError(reader);
        return false;
    }
    // "0" and "4" both let the list through; the signal carries which. A
    // missing code lets it through too, and the code it carries is empty.
    const std::optional<QString> refused = AppCenterOperationSupport::refusedCode(
        reader.root(), { 0, 4 }, HttpReplyReader::MissingIsZero);
    // A set optional means refusal, so the value inside is the offending code: 7 comes back as a
    // refused code, while 0, 4 or no code at all leaves it unset.
    if (refused) {
        reportRefusedCode(reader, *refused, reader.bodyText());
        return false;
    }
    *code = HttpReplyReader::judgeCode(reader.root(), HttpReplyReader::Code,
                                       HttpReplyReader::IntegerOrDecimalText)
                .text;
    return true;
}

// Shared reading of the three lists that carry a single version. The slot passes the reader
// function that fits its list; the applications land in the member resultList, the rest in *code
// and *version. After a false the failure has been dealt with already, so the slot emits its
// result signal only on true.
bool CHttpApplicationOperationNew::readPageList(const HttpReplyReader &reader, ListRead read,
                                                QString *code, QString *version)
{
    // Emptied before anything can fail, because the failure answers of the popular and recommended
    // lists send resultList and would otherwise carry what it held before.
    resultList.clear();
    if (!acceptListReply(reader, code)) {
        pendingFailure();
        return false;
    }
    bool wrong = false;
    *version = QString::number(JsonAccess::toInt64Strict(reader.root()["version"], 0, &wrong));
    // The flag is tested first: with an unreadable version the list is not read at all.
    if (wrong || !read(reader.root()["result"], knownApps, &resultList)) {
        // Applications read before the bad value must not go out with a failure signal that
        // carries resultList, so this comes before failBusiness.
        resultList.clear();
        failBusiness(reader);
        return false;
    }
    return true;
}

// Failure has a signal of its own here, without arguments; the other three lists repeat their
// finish signal with false as its first argument.
void CHttpApplicationOperationNew::getMyCommonApplication(QString role, QString version)
{
    postOperation({ "getMyCommonApplication",
                    QStringLiteral("Entry fun getMyCommonApplication roleid=") + role
                        + QStringLiteral(" version = ") + version,
                    getUrlMdmobileAdminWorkbenchMyAppsByGroup(), 9,
                    &CHttpApplicationOperationNew::slot_getMyCommonApplication,
                    QStringLiteral("rid=") + formValue(role) + QStringLiteral("&dcType=pc&version=")
                        + formValue(version),
                    [this] { emit signal_getMyApplicationFail(); } });
}

// The role is only logged: the form sent to the service has no field for it, unlike the other
// lists, which send it as "rid".
void CHttpApplicationOperationNew::getPopularAppList(const QString &role, const QString &version)
{
    postOperation(
        { "getPopularAppList",
          QStringLiteral("Entry Fun getPopularAppList roleid = ") + role
              + QStringLiteral(" version = ") + version,
          getUrlMdmobileAdminWorkbenchGetPopularAppList(), 7,
          &CHttpApplicationOperationNew::slot_getPopularAppList,
          QStringLiteral("dcType=pc&ignoreSub=true&merged=true&version=") + formValue(version),
          [this] {
              // The member is looked up when the failure happens, not when the request is made.
              // After a failed readPageList it is empty.
              emit signal_getPopularAppListFinish(false, QString(), resultList, QString());
          } });
}

// Sends the same form fields as getMyCommonApplication; the endpoint, the reply slot and the way a
// failure is told differ.
void CHttpApplicationOperationNew::getRecommendedAppList(const QString &role,
                                                         const QString &version)
{
    postOperation({ "getRecommendedAppList",
                    QStringLiteral("Entry Fun getRecommendedAppList roleid = ") + role
                        + QStringLiteral(" version = ") + version,
                    getUrlMdmobileAdminWorkbenchGetRecommendedAppList(), 6,
                    &CHttpApplicationOperationNew::slot_getRecommendedApplication,
                    QStringLiteral("rid=") + formValue(role) + QStringLiteral("&dcType=pc&version=")
                        + formValue(version),
                    [this] {
                        emit signal_getRecommendedApplicationFinish(false, QString(), resultList,
                                                                    QString());
                    } });
}

// Sends two versions where the other lists send one. The log line calls both "version", the
// system's first and the user's second.
void CHttpApplicationOperationNew::getIntelligentAppList(const QString &role,
                                                         const QString &sysVersion,
                                                         const QString &userVersion)
{
    // Each value goes in once, encoded: nothing in it is taken for a field.
    postOperation({ "getIntelligentAppList",
                    QStringLiteral("Entry Fun getIntelligentAppList roleid = ") + role
                        + QStringLiteral(" version = ") + sysVersion + QStringLiteral(" version = ")
                        + userVersion,
                    getUrlMdmobileAdminWorkbenchGetIntellectRecommendAppList(), 15,
                    &CHttpApplicationOperationNew::slot_getIntelligentAppList,
                    QStringLiteral("dcType=pc&rid=") + formValue(role)
                        + QStringLiteral("&sysVersion=") + formValue(sysVersion)
                        + QStringLiteral("&userVersion=") + formValue(userVersion),
                    [this] {
                        // A new empty list instead of resultList, since this operation does not
                        // use the member.
                        emit signal_getIntelligentAppListFinish(
                            false, QString(), QList<CApplicationDataNew>(), QString(), QString());
                    } });
}

// Each reply takes one of two ways: without a readable body failOnStatus deals with it, otherwise
// readPageList either succeeds or has handled the failure itself.
void CHttpApplicationOperationNew::slot_getMyCommonApplication(QNetworkReply *reply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(reply, QStringLiteral("slot_getMyCommonApplication statusCode = "));
    if (!reader)
        return;
    QString code;
    QString version;
    if (!hasReadableBody(*reader)) {
        failOnStatus(*reader, false);
    } else if (readPageList(*reader, &AppCenterListReader::readMyApplications, &code, &version)) {
        // This list carries "0" for a missing code.
        if (code.isEmpty())
            code = QStringLiteral("0");
        emit signal_getMyCommonApplicationFinish(code, resultList, version);
    }
    // The sample goes out after the signal, so a directly connected receiver has run by then.
    // slot_getRoleList does it the other way round.
    reportSample();
    operationLog() << "exit fun slot_getMyCommonApplication";
}

// A missing code stays empty here, where slot_getMyCommonApplication turns it into "0". A reply
// with version 5, no code and a readable list is emitted as true, "", the list and "5".
void CHttpApplicationOperationNew::slot_getPopularAppList(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_getPopularAppList nStatusCode: "));
    if (!reader)
        return;
    QString code;
    QString version;
    if (!hasReadableBody(*reader))
        failOnStatus(*reader, false);
    else if (readPageList(*reader, &AppCenterListReader::readPopularApplications, &code, &version))
        emit signal_getPopularAppListFinish(true, code, resultList, version);
    reportSample();
    operationLog() << "exit fun slot_getPopularAppList";
}

// Both log lines call this slot slot_getRecommendedAppList, which is the name to search a log for.
void CHttpApplicationOperationNew::slot_getRecommendedApplication(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_getRecommendedAppList statusCode = "));
    if (!reader)
        return;
    QString code;
    QString version;
    if (!hasReadableBody(*reader))
        failOnStatus(*reader, false);
    else if (readPageList(*reader, &AppCenterListReader::readRecommendedApplications, &code,
                          &version))
        emit signal_getRecommendedApplicationFinish(true, code, resultList, version);
    reportSample();
    operationLog() << "exit fun slot_getRecommendedAppList";
}

// Goes through the steps of readPageList by itself, because this reply carries two versions, read
// as text, instead of one number. resultList is left untouched.
void CHttpApplicationOperationNew::slot_getIntelligentAppList(QNetworkReply *pReply)
{
    const std::optional<HttpReplyReader> reader
        = takeReply(pReply, QStringLiteral("slot_getIntelligentAppList nStatusCode: "));
    if (!reader)
        return;
    QString code;
    if (!hasReadableBody(*reader)) {
        failOnStatus(*reader, false);
    } else if (!acceptListReply(*reader, &code)) {
        // acceptListReply has reported the refusal, so only the failure answer remains. The
        // failBusiness below covers values of a wrong type, which nothing has reported yet.
        pendingFailure();
    } else {
        const Json::Value &root = reader->root();
        // Both version reads share this flag, and it is tested before the list is read.
        bool wrong = false;
        const QString sysVersion = JsonAccess::toText(root["sysVersion"], QString(), &wrong);
        const QString userVersion = JsonAccess::toText(root["userVersion"], QString(), &wrong);
        // Local to the slot: if reading stops halfway, the part already read is dropped with it
        // and the failure answer carries its own empty list.
        QList<CApplicationDataNew> recommended;
        if (wrong
            || !AppCenterListReader::readIntelligentApplications(root["result"], knownApps,
                                                                 &recommended))
            failBusiness(*reader);
        else
            emit signal_getIntelligentAppListFinish(true, code, recommended, sysVersion,
                                                    userVersion);
    }
    reportSample();
    operationLog() << "exit fun slot_getIntelligentAppList";
}
