#include "maineventprocess.h"

#include "baseevent.h"
#include "core/commonfun.h"
#include "eventrecords.h"
#include "pluginids.h"
#include "records/account/loginconfigdata.h"
#include "records/account/sysuidata.h"
#include "records/account/traynoticedata.h"
#include "records/contacts/mucdata.h"
#include "records/feed/appointdata.h"
#include "records/feed/dynamicservicecard.h"
#include "records/messages/messagecontentdata.h"
#include "records/messages/messagedata.h"
#include "records/services/cservicenumdata.h"
#include "records/urgent/dingmsgdata.h"

#include <QMap>

int MainEventProcess::send(const Order &order, QByteArray *reply)
{
    auto *event = new BaseEvent(order.code, order.payload, QString::fromLatin1(order.target),
                                order.source == Source::Main ? QString::fromLatin1(PLUGIN_ID_MAIN)
                                                             : QString(),
                                order.values, order.flag, order.mode == Async);
    if (order.mode == Async) {
        // Qt owns the posted event; the release runs if routing finds nobody.
        EventManager::instance()->post(event, order.release);
        return 0;
    }
    const int reached = EventManager::instance()->send(event, order.release);
    if (reply)
        *reply = event->payload;
    delete event;
    return reached;
}

void MainEventProcess::sendToEach(int code, std::initializer_list<Target> targets, Mode mode,
                                  const QByteArray &payload)
{
    for (const Target &target : targets) {
        if (target.guard == WhenLoaded && !isLoaded(target.guid))
            continue;
        send({ code, target.guid, mode, payload });
    }
}

bool MainEventProcess::isLoaded(const char *guid)
{
    return CommonFun::isPluginLoaded(QString::fromLatin1(guid));
}

void MainEventProcess::loadFirst(const char *guid)
{
    if (!isLoaded(guid))
        requestPluginLoad(QString::fromLatin1(guid));
}

void MainEventProcess::sipPhoneAccept(const QString &, const QString &) { }

void MainEventProcess::sipPhoneRefuse(const QString &, const QString &) { }

void MainEventProcess::sipPhoneLookup(const QString &, const QString &) { }

void MainEventProcess::sendUpgradeInfoToLogin(bool a1)
{
    send({ 4100, PLUGIN_ID_SIGNINPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::requestVcard(const QString &a1)
{
    send({ 4158, PLUGIN_ID_PEERCORE, Sync, payloadOf(a1), {}, {}, Source::Empty });
}

void MainEventProcess::requestVcards(const QStringList &a1, const QStringList &a2, bool a3)
{
    send({ 4159, PLUGIN_ID_PEERCORE, Async, payloadOf(a1, a2, a3) });
}

void MainEventProcess::sendLoginAction(const QString &a1, const QString &a2, bool a3,
                                       const QString &a4)
{
    send({ 4179, PLUGIN_ID_SIGNINPANEL, Sync, payloadOf(a1, a2, a3, a4) });
}

void MainEventProcess::sendEvent4188(const QString &a1, bool a2, bool a3)
{
    send({ 4188, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1, a2, a3) });
}

void MainEventProcess::sendEvent4197(const QString &a1, const QString &a2)
{
    send({ 4197, PLUGIN_ID_TALKPANEL, Async, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4202(bool a1)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4202, PLUGIN_ID_PEERPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::reloginAfterEnterpriseRegister(const QString &a1, const QString &a2)
{
    send({ 4205, PLUGIN_ID_SIGNINPANEL, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::reloginAfterChangeMultiCompany(const QString &a1, const QString &a2,
                                                      const QString &a3)
{
    send({ 4206, PLUGIN_ID_SIGNINPANEL, Sync, payloadOf(a1, a2, a3) });
}

void MainEventProcess::sendEvent4207()
{
    send({ 4207, PLUGIN_ID_MAIN, Async, {} });
}

void MainEventProcess::openHotKeySetUi()
{
    loadFirst(PLUGIN_ID_PREFPANEL);
    send({ 4227, PLUGIN_ID_PREFPANEL, Async, {} });
}

void MainEventProcess::showLoginNew()
{
    send({ 4230, PLUGIN_ID_SIGNINPANEL, Async, {} });
}

void MainEventProcess::quitLoginUi()
{
    send({ 4231, PLUGIN_ID_SIGNINPANEL, Sync, {} });
}

void MainEventProcess::sendEvent4235(const QString &a1, const QString &a2,
                                     const LoginConfigData &record, bool toSignInCore)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4235, toSignInCore ? PLUGIN_ID_SIGNINCORE : PLUGIN_ID_PEERCORE, Sync,
           payloadOf(a1, a2, address), release });
}

void MainEventProcess::sendEvent4245(const QString &a1, const QString &a2)
{
    send({ 4245, PLUGIN_ID_SIGNINCORE, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4247()
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4247, PLUGIN_ID_PEERPANEL, Sync, {} });
}

void MainEventProcess::sendEvent4252(const QString &a1, const QString &a2, const QString &a3,
                                     const QString &a4, bool a5)
{
    send({ 4252, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1, a2, a3, a4, a5), {}, {}, Source::Empty });
}

void MainEventProcess::sendEvent4254(const QString &a1)
{
    send({ 4254, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::showScreenshot()
{
    send({ 4257, PLUGIN_ID_TALKPANEL, Sync, {} });
}

void MainEventProcess::sendEvent4271(const QString &a1, int a2, int a3, int a4, bool a5, bool a6)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4271, PLUGIN_ID_PEERPANEL, Sync, payloadOf(a1, a2, a3, a4, a5, a6) });
}

void MainEventProcess::sendEvent4272()
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4272, PLUGIN_ID_PEERPANEL, Async, {}, {}, {}, Source::Empty });
}

void MainEventProcess::showVcard(const QString &a1)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4278, PLUGIN_ID_PEERPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4279(int a1, int a2)
{
    sendToEach(4279, { { PLUGIN_ID_TALKCORE, Always }, { PLUGIN_ID_EXTBRIDGE, Always } }, Sync,
               payloadOf(a1, a2));
}

void MainEventProcess::sendEvent4292(const QString &a1)
{
    send({ 4292, PLUGIN_ID_SLABCORE, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4299(bool a1)
{
    send({ 4299, PLUGIN_ID_SLABCORE, Sync, payloadOf(a1) });
}

void MainEventProcess::showSysSetting(int a1)
{
    loadFirst(PLUGIN_ID_PREFPANEL);
    send({ 4306, PLUGIN_ID_PREFPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4311(bool a1, const QString &a2, const QByteArray &a3, int a4)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4311, PLUGIN_ID_FEEDPANEL, Sync, payloadOf(a1, a2, a3, a4) });
}

void MainEventProcess::sendEvent4315(bool a1)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4315, PLUGIN_ID_FEEDPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4327()
{
    sendToEach(4327, { { PLUGIN_ID_PEERCORE, Always }, { PLUGIN_ID_EXTBRIDGE, WhenLoaded } }, Sync,
               payloadOf(qint64(0)));
}

void MainEventProcess::sendEvent4344(qint64 a1)
{
    send({ 4344, PLUGIN_ID_PEERCORE, Sync, payloadOf(a1), {}, { a1 } });
}

void MainEventProcess::sendEvent4348(qint64 a1)
{
    send({ 4348, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1), {}, { a1 } });
}

void MainEventProcess::sendEvent4349(qint64 a1, bool a2)
{
    send({ 4349, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1, a2), {}, { a1 } });
}

void MainEventProcess::broadcastEvent4356()
{
    sendToEach(4356,
               { { PLUGIN_ID_TALKCORE, Always },
                 { PLUGIN_ID_PEERPANEL, WhenLoaded },
                 { PLUGIN_ID_TALKPANEL, Always },
                 { PLUGIN_ID_SLABCORE, Always },
                 { PLUGIN_ID_HELPDESK, WhenLoaded } },
               Sync, {});
}

void MainEventProcess::sendEvent4365(const QString &a1, bool a2)
{
    send({ 4365, PLUGIN_ID_PEERCORE, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4382(const QString &a1, bool a2)
{
    send({ 4382, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4383(const MucData &record, bool a2)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4383, PLUGIN_ID_TALKPANEL, Sync, payloadOf(address, a2), release });
}

void MainEventProcess::sendEvent4401(int a1)
{
    send({ 4401, PLUGIN_ID_TALKCORE, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4420(const QString &a1, const QString &a2, const QStringList &a3)
{
    send({ 4420, PLUGIN_ID_TALKPANEL, Async, payloadOf(a1, a2, a3) });
}

void MainEventProcess::sendEvent4487(bool a1, const QString &a2)
{
    send({ 4487, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4492(bool a1)
{
    send({ 4492, PLUGIN_ID_PEERCORE, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4493(const QString &a1)
{
    send({ 4493, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::showHtmlImg(const QString &a1, const QStringList &a2)
{
    send({ 4494, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4495(const QString &a1, const QString &a2, const QString &a3,
                                     const QString &a4, const QString &a5)
{
    send({ 4495, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1, a2, a3, a4, a5) });
}

void MainEventProcess::sendEvent4502(bool a1, int a2, int a3, const QString &a4)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4502, PLUGIN_ID_FEEDPANEL, Async, payloadOf(a1, a2, a3, a4) });
}

void MainEventProcess::sendEvent4513(const QString &a1)
{
    send({ 4513, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::sendFileMsgBoxAction(const QString &a1, const MessageData &record,
                                            const QString &a3)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4521, PLUGIN_ID_TALKPANEL, Async, payloadOf(a1, address, a3), release, { address } });
}

void MainEventProcess::broadcastSkinChange(const SysUIData &record)
{
    sendCopyToEach({ { PLUGIN_ID_MAIN, Always, 4522 },
                     { PLUGIN_ID_PEERPANEL, WhenLoaded, 4522 },
                     { PLUGIN_ID_TALKPANEL, Always, 4522 },
                     { PLUGIN_ID_FEEDPANEL, WhenLoaded, 4522 },
                     { PLUGIN_ID_DOCCORE, WhenLoaded, 4522 },
                     { PLUGIN_ID_PREFPANEL, WhenLoaded, 4522 },
                     { PLUGIN_ID_DESKPANEL, WhenLoaded, 4522 } },
                   Async, record);
}

void MainEventProcess::openClearFileUI()
{
    loadFirst(PLUGIN_ID_PREFPANEL);
    send({ 4536, PLUGIN_ID_PREFPANEL, Async, {} });
}

void MainEventProcess::sendEvent4569(const TrayNoticeData &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4569, PLUGIN_ID_TALKPANEL, Async, payloadOf(address), release });
}

void MainEventProcess::sendEvent4571(const TrayNoticeData &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4571, PLUGIN_ID_TALKPANEL, Async, payloadOf(address), release });
}

void MainEventProcess::sendEvent4572(const TrayNoticeData &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4572, PLUGIN_ID_TALKPANEL, Async, payloadOf(address), release });
}

void MainEventProcess::sendEvent4576()
{
    send({ 4576, PLUGIN_ID_SIGNINCORE, Sync, {} });
}

void MainEventProcess::sendEvent4577(const QString &a1, const QString &a2)
{
    if (!isLoaded(PLUGIN_ID_DOCCORE))
        return;
    send({ 4577, PLUGIN_ID_DOCCORE, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::broadcastEvent4597()
{
    sendToEach(4597, { { PLUGIN_ID_TALKPANEL, Always }, { PLUGIN_ID_HELPDESK, WhenLoaded } }, Sync,
               {});
}

void MainEventProcess::sendEvent4598()
{
    send({ 4598, PLUGIN_ID_TALKPANEL, Sync, {} });
}

void MainEventProcess::sendEvent4600()
{
    send({ 4600, PLUGIN_ID_TALKPANEL, Async, {} });
}

void MainEventProcess::sendEvent4604()
{
    send({ 4604, PLUGIN_ID_SIGNINPANEL, Async, {} });
}

void MainEventProcess::broadcastEvent4571(const TrayNoticeData &record)
{
    sendCopyToEach({ { PLUGIN_ID_PEERCORE, Always, 4616 }, { PLUGIN_ID_TALKPANEL, Always, 4571 } },
                   Async, record);
}

void MainEventProcess::sendEvent4622(const CServiceNumData &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4622, PLUGIN_ID_TALKCORE, Async, payloadOf(address), release, { address } });
}

void MainEventProcess::sendEvent4623(const QString &a1, const QString &a2)
{
    send({ 4623, PLUGIN_ID_TALKCORE, Async, payloadOf(a1, a2) });
}

void MainEventProcess::broadcastEvent4658()
{
    sendToEach(4658,
               { { PLUGIN_ID_TALKPANEL, Always },
                 { PLUGIN_ID_PEERPANEL, WhenLoaded },
                 { PLUGIN_ID_FEEDPANEL, WhenLoaded },
                 { PLUGIN_ID_DESKPANEL, WhenLoaded },
                 { PLUGIN_ID_AVCORE, WhenLoaded } },
               Async, {});
}

void MainEventProcess::sendEvent4663(const QString &a1)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4663, PLUGIN_ID_PEERPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4664(const QString &a1, const MessageContentData &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4664, PLUGIN_ID_TALKPANEL, Async, payloadOf(a1, address), release });
}

void MainEventProcess::sendEvent4665(const QString &a1, const FourTextRecord &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4665, PLUGIN_ID_TALKPANEL, Async, payloadOf(a1, address), release });
}

void MainEventProcess::sendEvent4668(const QString &a1, bool a2)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4668, PLUGIN_ID_PEERPANEL, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4679()
{
    send({ 4679, PLUGIN_ID_TALKPANEL, Sync, {} });
}

void MainEventProcess::sendEvent4680()
{
    send({ 4680, PLUGIN_ID_TALKPANEL, Sync, {} });
}

void MainEventProcess::sendEvent4681()
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4681, PLUGIN_ID_PEERPANEL, Async, {} });
}

void MainEventProcess::sendEvent4687(const DynamicServiceCard &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4687, PLUGIN_ID_MAIN, Async, payloadOf(address), release, {}, Source::Main, false });
}

void MainEventProcess::sendEvent4688(const ThreeTextRecord &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4688, PLUGIN_ID_MAIN, Async, payloadOf(address), release, {}, Source::Main, false });
}

void MainEventProcess::sendEvent4690()
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4690, PLUGIN_ID_FEEDPANEL, Async, {} });
}

void MainEventProcess::sendEvent4692()
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4692, PLUGIN_ID_FEEDPANEL, Sync, {} });
}

void MainEventProcess::sendEvent4693(int a1)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4693, PLUGIN_ID_FEEDPANEL, Async, payloadOf(a1) });
}

void MainEventProcess::sendEvent4710(const VoteRecord &record)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4710, PLUGIN_ID_FEEDPANEL, Async, payloadOf(address), release });
}

void MainEventProcess::sendEvent4711(const QString &a1, const VoteRecord &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4711, PLUGIN_ID_TALKPANEL, Async, payloadOf(a1, address), release });
}

void MainEventProcess::sendEvent4714(const VoteRecord &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4714, PLUGIN_ID_TALKPANEL, Async, payloadOf(address), release });
}

void MainEventProcess::sendEvent4717(const QString &a1, const QString &a2, const QString &a3,
                                     const QString &a4, const QString &a5, qint64 a6)
{
    send({ 4717, PLUGIN_ID_SLABCORE, Sync, payloadOf(a1, a2, a3, a4, a5, a6) });
}

void MainEventProcess::sendEvent4720(int a1, const QString &a2, const QString &a3)
{
    send({ 4720, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1, a2, a3) });
}

void MainEventProcess::sendEvent4739(const QString &a1, int a2)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4739, PLUGIN_ID_AVCORE, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4741()
{
    if (!isLoaded(PLUGIN_ID_AUX))
        return;
    send({ 4741, PLUGIN_ID_AUX, Sync, {} });
}

void MainEventProcess::sendEvent4746(bool a1)
{
    send({ 4746, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4747()
{
    if (!isLoaded(PLUGIN_ID_HELPDESK))
        return;
    send({ 4747, PLUGIN_ID_HELPDESK, Sync, {} });
}

void MainEventProcess::sendEvent4795(const QString &a1)
{
    send({ 4795, PLUGIN_ID_TALKPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEmoticonSelected(const QString &a1, const QString &a2, const QString &a3,
                                            int a4)
{
    sendToEach(4807,
               { { PLUGIN_ID_TALKPANEL, Always },
                 { PLUGIN_ID_HELPDESK, WhenLoaded },
                 { PLUGIN_ID_FEEDPANEL, WhenLoaded },
                 { PLUGIN_ID_AVCORE, WhenLoaded } },
               Sync, payloadOf(a1, a2, a3, a4));
}

void MainEventProcess::sendEmoticonSelected4808(const QString &a1, const QString &a2,
                                                const QString &a3, int a4)
{
    sendToEach(4808, { { PLUGIN_ID_TALKPANEL, Always }, { PLUGIN_ID_HELPDESK, WhenLoaded } }, Sync,
               payloadOf(a1, a2, a3, a4));
}

void MainEventProcess::notifyEmoticonPanelShown(bool a1, int a2)
{
    sendToEach(4813, { { PLUGIN_ID_TALKPANEL, Always }, { PLUGIN_ID_HELPDESK, WhenLoaded } }, Async,
               payloadOf(a1, a2));
}

void MainEventProcess::sendEvent4832(const DingMsgData &record, int a2)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4832, PLUGIN_ID_TALKPANEL, Async, payloadOf(address, a2), release });
}

void MainEventProcess::sendEvent4866(const QString &a1, int a2, int a3)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4866, PLUGIN_ID_AVCORE, Sync, payloadOf(a1, a2, a3) });
}

void MainEventProcess::sendEvent4867()
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4867, PLUGIN_ID_AVCORE, Sync, {} });
}

void MainEventProcess::sendEvent4871(const QString &a1)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4871, PLUGIN_ID_AVCORE, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4872(const QString &a1)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4872, PLUGIN_ID_AVCORE, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent4895()
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4895, PLUGIN_ID_AVCORE, Sync, {} });
}

void MainEventProcess::sendEvent4896()
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4896, PLUGIN_ID_AVCORE, Sync, {} });
}

void MainEventProcess::sendEvent4897()
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4897, PLUGIN_ID_AVCORE, Sync, {} });
}

void MainEventProcess::sendEvent4903()
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4903, PLUGIN_ID_PEERPANEL, Async, {} });
}

void MainEventProcess::sendEvent4904()
{
    if (!isLoaded(PLUGIN_ID_DESKPANEL))
        return;
    send({ 4904, PLUGIN_ID_DESKPANEL, Sync, {} });
}

void MainEventProcess::sendEvent4905()
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4905, PLUGIN_ID_PEERPANEL, Async, {} });
}

void MainEventProcess::refreshOrgWidget()
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4909, PLUGIN_ID_PEERPANEL, Async, {} });
}

void MainEventProcess::refreshLoginData(const QString &a1, const QString &a2)
{
    send({ 4910, PLUGIN_ID_SIGNINCORE, Async, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4923(bool a1, const QString &a2, const QByteArray &a3, int a4)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4923, PLUGIN_ID_FEEDPANEL, Sync, payloadOf(a1, a2, a3, a4) });
}

void MainEventProcess::sendEvent4947(bool a1)
{
    if (!isLoaded(PLUGIN_ID_DESKPANEL))
        return;
    send({ 4947, PLUGIN_ID_DESKPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::joinMeeting(const QString &a1, bool a2)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4965, PLUGIN_ID_AVCORE, Sync, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent4967(int a1, int a2, int a3, const QString &a4,
                                     const QStringList &a5, const QStringList &a6,
                                     const QString &a7)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4967, PLUGIN_ID_AVCORE, Async, payloadOf(a1, a2, a3, a4, a5, a6, a7) });
}

void MainEventProcess::sendEvent4996(bool a1)
{
    if (!isLoaded(PLUGIN_ID_DESKPANEL))
        return;
    send({ 4996, PLUGIN_ID_DESKPANEL, Sync, payloadOf(a1) });
}

void MainEventProcess::updateFriendNamePY(const QMap<QString, QString> &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 5000, PLUGIN_ID_TALKCORE, Async, payloadOf(address), release });
}

void MainEventProcess::sendEvent5040(const QString &a1)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 5040, PLUGIN_ID_AVCORE, Sync, payloadOf(a1) });
}

void MainEventProcess::sendEvent5053()
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 5053, PLUGIN_ID_AVCORE, Sync, {} });
}

void MainEventProcess::sendEvent5059()
{
    send({ 5059, PLUGIN_ID_TALKPANEL, Async, {} });
}

void MainEventProcess::sendEvent5060(const MeetingStartRecord &record)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    // The receiver only reads the copy during the call; it is freed here.
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 5060, PLUGIN_ID_AVCORE, Sync, payloadOf(address) });
    release();
}

void MainEventProcess::sendEvent5062(const AppointData &record)
{
    // The receiver only reads the copy during the call; it is freed here.
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 5062, PLUGIN_ID_TALKPANEL, Sync, payloadOf(address) });
    release();
}

void MainEventProcess::sendEvent5065(const QString &a1, int a2)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 5065, PLUGIN_ID_AVCORE, Async, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent5066(const QString &a1)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 5066, PLUGIN_ID_AVCORE, Async, payloadOf(a1) });
}

void MainEventProcess::broadcastEvent5069()
{
    sendToEach(5069, { { PLUGIN_ID_TALKPANEL, Always }, { PLUGIN_ID_FEEDPANEL, Always } }, Sync,
               {});
}

void MainEventProcess::sendEvent5088(const QString &a1, bool a2)
{
    send({ 5088, PLUGIN_ID_TALKPANEL, Async, payloadOf(a1, a2) });
}

void MainEventProcess::sendEvent5110(const QString &a1, const QString &a2, const QString &a3)
{
    send({ 5110, PLUGIN_ID_AVCORE, Async, payloadOf(a1, a2, a3) });
}

void MainEventProcess::sendEvent5113(const QString &a1, const QString &a2, const QString &a3,
                                     const QString &a4)
{
    send({ 5113, PLUGIN_ID_AVCORE, Async, payloadOf(a1, a2, a3, a4) });
}

void MainEventProcess::sendEvent5116(const QString &a1, const QString &a2, const QString &a3)
{
    send({ 5116, PLUGIN_ID_AVCORE, Async, payloadOf(a1, a2, a3) });
}

void MainEventProcess::requestPluginLoad(const QString &a1)
{
    send({ 5119, PLUGIN_ID_MAIN, Sync, payloadOf(a1) });
}
