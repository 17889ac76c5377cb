// What the container's pages ask of the program: contacts and participants
// chosen in the chat plug-in, meetings joined and started in the multimedia
// plug-in, booked meetings and live broadcasts joined or shared into a chat.
// Answers reach the page only through the chrome, which escapes them.
#include "container/ctovanemailcontainer.h"
#include "ui_ctovanemailcontainer.h"

#include "core/commonfun.h"
#include "errormessage.h"
#include "eventrecords.h"
#include "live/httpliveappoint.h"
#include "live/httpmeetingappoint.h"
#include "log/clogmanger.h"
#include "maineventprocess.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/feed/appointdata.h"

#include <QStringList>

// The reply is a comma-separated list that may start with a group chat's id. If R is such an id,
// "R,7,8" gives roomId "R" and members "7,8"; "7,8" alone gives members "7,8" and an empty roomId.
// The four share slots below all end here.
void CTovaneMailContainer::answerShareSelection(const QString &reply, bool asResult)
{
    // An empty reply leaves the page without any call.
    if (reply.isEmpty())
        return;
    QStringList parts = reply.split(QLatin1Char(','));
    QString members = reply;
    QString roomId;
    // Only the first entry is tested, so a group id further back stays among the members. A reply
    // that is just a group id leaves members empty. first() always has an entry, as split()
    // returns at least one part.
    if (CommonFun::isGroupChatId(parts.first())) {
        roomId = parts.takeFirst();
        members = parts.join(QLatin1Char(','));
    }
    if (asResult)
        ui->webWidget->replyShareSelection(members, roomId);
    else
        ui->webWidget->runGetShareMember(members, roomId);
}

// The selection's return value is the answer, so the page is called before this slot returns. The
// mail slots pass true to startShareSelect and the online document slots false; the last argument
// picks which page call takes the answer.
void CTovaneMailContainer::slot_mailShare(int nMaxCount)
{
    answerShareSelection(MainEventProcess::startShareSelect(nMaxCount, true), false);
}

void CTovaneMailContainer::slot_onLineDocShare(int nMaxCount)
{
    answerShareSelection(MainEventProcess::startShareSelect(nMaxCount, false), false);
}

void CTovaneMailContainer::slot_startMailShareUI(int nMaxCount)
{
    answerShareSelection(MainEventProcess::startShareSelect(nMaxCount, true), true);
}

void CTovaneMailContainer::slot_startOnlineDocShareUI(int nMaxCount)
{
    answerShareSelection(MainEventProcess::startShareSelect(nMaxCount, false), true);
}

// Runs the same selection as slot_startScheduleSelectUI; the two differ only in the page call that
// receives the reply. The user selection slots below are paired the same way.
void CTovaneMailContainer::slot_scheduleSelect(int nMaxCount)
{
    const QString reply = MainEventProcess::startScheduleSelect(nMaxCount);
    if (!reply.isEmpty())
        ui->webWidget->runSelectUserResult(reply);
}

void CTovaneMailContainer::slot_startScheduleSelectUI(int nMaxCount)
{
    const QString reply = MainEventProcess::startScheduleSelect(nMaxCount);
    if (!reply.isEmpty())
        ui->webWidget->replyScheduleSelection(reply);
}

void CTovaneMailContainer::slot_selectUserList(int iPersonsLimited)
{
    const QString reply = MainEventProcess::startSelectUser(iPersonsLimited);
    if (!reply.isEmpty())
        ui->webWidget->runSelectUserInfo(reply);
}

void CTovaneMailContainer::slot_startSelectUserUI(int iPersonsLimited)
{
    const QString reply = MainEventProcess::startSelectUser(iPersonsLimited);
    if (!reply.isEmpty())
        ui->webWidget->replyUserSelection(reply);
}

// The load is requested only when the plug-in is not loaded yet. Callers get no result back and
// carry on either way, so this has to come before the event that needs the plug-in.
void CTovaneMailContainer::ensureMultimediaPlugin()
{
    const QString multimedia = QLatin1String(PLUGIN_ID_AVCORE);
    if (!PluginManager::instance()->isLoaded(multimedia))
        MainEventProcess::requestPluginLoad(multimedia);
}

void CTovaneMailContainer::slot_joinMeeting(int iMeetingType, QString strMeetingID)
{
    IMLOG_DEBUG << QStringLiteral("slot_joinMeeting iMeetingType = %1 , %2").arg(iMeetingType).arg(strMeetingID);
    ensureMultimediaPlugin();
    // Type 3 is a live broadcast: its state is fetched first, and onPreLiveInfo decides what to do
    // with it. Every other type is joined directly by its id.
    if (iMeetingType == 3) {
        auto *client = new HttpLiveAppoint;
        // Connected before the request starts, so the answer cannot come too early. With this as
        // the context object, the lambda no longer runs once the container is destroyed.
        connect(client, &HttpLiveAppoint::signal_getPreLiveInfo, this,
                [this](int code, const QString &, const AppointData &data, int) { onPreLiveInfo(code, data); });
        client->getPreLiveInfo(strMeetingID, 0);
        return;
    }
    MainEventProcess::joinMeeting(strMeetingID, true);
}

// The error code is checked before data is used. After that the status decides: 2 sends the room
// on, 3 and above shows the cancelled notice, and anything lower leads to an event only if the
// current user is the creator.
void CTovaneMailContainer::onPreLiveInfo(int code, const AppointData &data)
{
    if (code != 0) {
        showNotice(QObject::tr("getLiveInfoFail"));
        return;
    }
    if (data.status == 2) {
        MainEventProcess::sendEvent4871(data.roomId);
    } else if (data.status >= 3) {
        // The empty argument fills the place marker in the translated text, so no raw marker is
        // shown.
        showNotice(QObject::tr("cancelBookLive").arg(QString()));
    } else if (data.creator == CommonFun::getCurrentUserId()) {
        MainEventProcess::sendEvent5065(data.roomId, 2);
    }
}

void CTovaneMailContainer::slot_startMeeting(int iMeetingType, QString strScheduleContent,
                                             QString strDefaultUserList)
{
    ensureMultimediaPlugin();
    // An empty string splits into one empty entry, not into an empty list.
    const QStringList users = strDefaultUserList.split(QLatin1Char(','));
    // Type 1 is passed on as 1 and type 2 as 0, the same mapping slot_shareMeetingToChat uses. Any
    // other type goes out as a record of kind 1 instead.
    if (iMeetingType == 1 || iMeetingType == 2) {
        MainEventProcess::sendEvent4967(iMeetingType == 1 ? 1 : 0, 0, 0, strScheduleContent, users,
                                        QStringList(), strScheduleContent);
        return;
    }
    MeetingStartRecord record;
    record.kind = 1;
    record.subject = strScheduleContent;
    record.members = users;
    record.extra = strScheduleContent;
    MainEventProcess::sendEvent5060(record);
}

void CTovaneMailContainer::slot_shareMeetingToChat(int iMeetingType, QString strPreMeetingID)
{
    IMLOG_DEBUG << QStringLiteral("slot_shareMeetingToChat iMeetingType = %1 , strPreMeetingID%2")
                       .arg(iMeetingType)
                       .arg(strPreMeetingID);
    // Types 1 and 2 ask for a meeting link, type 3 for a live one; other types do nothing. The
    // second argument of both requests is 1, the only tag onShareLink goes on with.
    if (iMeetingType == 1 || iMeetingType == 2) {
        const int meetingKind = iMeetingType == 1 ? 1 : 0;
        auto *client = new HttpMeetingAppoint;
        connect(client, &HttpMeetingAppoint::signal_getMeetingShareLinkFinish, this,
                [this, meetingKind](int code, const QString &, const AppointData &data, int tag) {
                    onShareLink(code, data, tag, meetingKind, false);
                });
        client->getMeetingShareLink(strPreMeetingID, 1);
    } else if (iMeetingType == 3) {
        auto *client = new HttpLiveAppoint;
        connect(client, &HttpLiveAppoint::signal_getShareLinkFinish, this,
                [this](int code, const QString &, const AppointData &data, int tag) {
                    onShareLink(code, data, tag, 0, true);
                });
        client->getShareLink(strPreMeetingID, 1);
    }
}

void CTovaneMailContainer::onShareLink(int code, const AppointData &data, int tag, int meetingKind,
                                       bool live)
{
    // Checked before the tag, so a failed request shows the notice whatever tag it carries.
    if (code != 0) {
        showNotice(QObject::tr("getLiveInfoFail"));
        return;
    }
    if (tag != 1)
        return;
    // The answer is a const reference, so the marks for the chat go on a copy. A live share keeps
    // the type it arrived with and ignores meetingKind.
    AppointData copy = data;
    if (live)
        copy.reservedFlag1 = true; // the live marker
    else
        copy.type = meetingKind;
    MainEventProcess::sendEvent5062(copy);
}

void CTovaneMailContainer::showNotice(const QString &text)
{
    // The notice exists only for this call and is deleted as soon as showMessage returns, so
    // nothing may keep a pointer to it.
    auto *notice = new ErrorMessage(QString(), QStringLiteral("确定"));
    notice->showMessage(QObject::tr("tip"), text);
    delete notice;
}
