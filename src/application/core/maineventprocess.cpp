/*
 * Turns static calls into events addressed to plug-ins by id. An operation packs its arguments
 * into a QDataStream payload, fills an Order and passes it to send(), either directly or through
 * sendToEach() or sendCopyToEach(). send() builds the BaseEvent and has EventManager post it or
 * deliver it before returning. Some operations first ask whether the target is loaded and drop the
 * order if it is not; those for the settings panel ask for it to be loaded instead. Records travel
 * as heap addresses, so the mode and the release callback of an order decide who frees the copy.
 * No state is kept here between calls.
 */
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

// Both modes start from the same heap event and differ in who deletes it: Qt after a post, this
// method after a direct send. The ids in an Order are plain char pointers and become QStrings only
// here. Source::Empty gives the event a null source string instead of the main program's id.
int MainEventProcess::send(const Order &order, QByteArray *reply)
{
    auto *event = new BaseEvent(order.code, order.payload, QString::fromLatin1(order.target),
                                order.source == Source::Main ? QString::fromLatin1(PLUGIN_ID_MAIN)
                                                             : QString(),
                                order.values, order.flag, order.mode == Async);
    // The mode is used twice: as the last constructor argument, so the event itself carries it,
    // and here to choose the delivery. The two must agree, so a new mode has to be handled in both
    // places.
    if (order.mode == Async) {
        // Qt owns the posted event; the release runs if routing finds nobody.
        EventManager::instance()->post(event, order.release);
        // The event may not be touched after the post, since Qt may delete it at any time from
        // then on. The 0 therefore means that the number of receivers is not known yet, not that
        // nobody was reached, and *reply stays as the caller left it.
        return 0;
    }
    // The release goes along in this mode too, because records also travel in synchronous orders
    // such as 4235 and 4383. For an order without a record it is an empty function.
    const int reached = EventManager::instance()->send(event, order.release);
    // Receivers answer by changing the event's payload, so it has to be copied out before the
    // event is deleted below. If nobody changed it, the reply equals the request.
    if (reply)
        *reply = event->payload;
    delete event;
    return reached;
}

// All targets get the same bytes, which suits plain values but not a record address: several
// receivers would then free one copy. sendCopyToEach() exists for that case. Only the code
// argument is used here; the code field of a Target is ignored. The receiver counts that send()
// returns are dropped.
void MainEventProcess::sendToEach(int code, std::initializer_list<Target> targets, Mode mode,
                                  const QByteArray &payload)
{
    for (const Target &target : targets) {
        // A target that is not loaded is skipped without ending the loop, so the later ones still
        // get their event. In synchronous mode one target has finished before the next guard is
        // asked, so a plug-in loaded by an earlier receiver is already counted.
        if (target.guard == WhenLoaded && !isLoaded(target.guid))
            continue;
        send({ code, target.guid, mode, payload });
    }
}

bool MainEventProcess::isLoaded(const char *guid)
{
    return CommonFun::isPluginLoaded(QString::fromLatin1(guid));
}

// Works only because requestPluginLoad() is synchronous: its receiver has returned before the
// caller sends the order that needs the plug-in. The outcome is not checked, so the caller's order
// goes out either way.
void MainEventProcess::loadFirst(const char *guid)
{
    if (!isLoaded(guid))
        requestPluginLoad(QString::fromLatin1(guid));
}

void MainEventProcess::sipPhoneAccept(const QString &, const QString &) { }

void MainEventProcess::sipPhoneRefuse(const QString &, const QString &) { }

void MainEventProcess::sipPhoneLookup(const QString &, const QString &) { }

void MainEventProcess::sendUpgradeInfoToLogin(bool updateFlag)
{
    send({ 4100, PLUGIN_ID_SIGNINPANEL, Sync, payloadOf(updateFlag) });
}

// The two empty braces stand for the release and the values, which must be written out to reach
// the source field of the Order. The event then carries an empty source instead of the main
// program's id.
void MainEventProcess::requestVcard(const QString &userId)
{
    send({ 4158, PLUGIN_ID_PEERCORE, Sync, payloadOf(userId), {}, {}, Source::Empty });
}

// Each list is written with its own count, followed by the flag. The lengths are not compared
// here, so a caller that pairs ids with versions has to keep both lists in step itself.
void MainEventProcess::requestVcards(const QStringList &userIds, const QStringList &vcardVersions,
                                     bool flag)
{
    send({ 4159, PLUGIN_ID_PEERCORE, Async, payloadOf(userIds, vcardVersions, flag) });
}

void MainEventProcess::sendLoginAction(const QString &action, const QString &userId,
                                       bool mobileLogin, const QString &extra)
{
    send({ 4179, PLUGIN_ID_SIGNINPANEL, Sync, payloadOf(action, userId, mobileLogin, extra) });
}

void MainEventProcess::sendEvent4188(const QString &chatId, bool flag1, bool flag2)
{
    send({ 4188, PLUGIN_ID_TALKPANEL, Sync, payloadOf(chatId, flag1, flag2) });
}

void MainEventProcess::sendEvent4197(const QString &text1, const QString &text2)
{
    send({ 4197, PLUGIN_ID_TALKPANEL, Async, payloadOf(text1, text2) });
}

// The pattern of the guarded operations: when the plug-in is not loaded, the call ends without an
// event, and the caller gets no sign of it.
void MainEventProcess::sendEvent4202(bool maximised)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4202, PLUGIN_ID_PEERPANEL, Sync, payloadOf(maximised) });
}

void MainEventProcess::reloginAfterEnterpriseRegister(const QString &userPhone,
                                                      const QString &password)
{
    send({ 4205, PLUGIN_ID_SIGNINPANEL, Sync, payloadOf(userPhone, password) });
}

// Differs from 4205 in having the company code in front of the account and password. The payload
// holds no field names, so a receiver that read 4206 with the layout of 4205 would take the
// company code for the first text.
void MainEventProcess::reloginAfterChangeMultiCompany(const QString &companyCode,
                                                      const QString &account,
                                                      const QString &password)
{
    send({ 4206, PLUGIN_ID_SIGNINPANEL, Sync, payloadOf(companyCode, account, password) });
}

void MainEventProcess::sendEvent4207()
{
    send({ 4207, PLUGIN_ID_MAIN, Async, {} });
}

// Opening a settings page needs the plug-in, so it is loaded on demand rather than the call being
// dropped. The order is posted and this returns before the page is handled, while showSysSetting()
// waits for its receiver.
void MainEventProcess::openHotKeySetUi()
{
    loadFirst(PLUGIN_ID_PREFPANEL);
    send({ 4227, PLUGIN_ID_PREFPANEL, Async, {} });
}

void MainEventProcess::showLoginNew()
{
    send({ 4230, PLUGIN_ID_SIGNINPANEL, Async, {} });
}

// Synchronous, so the receiver has handled it when this returns. showLoginNew() is posted, so if
// both are called in one turn of the event loop, this one can arrive first even when it was called
// second.
void MainEventProcess::quitLoginUi()
{
    send({ 4231, PLUGIN_ID_SIGNINPANEL, Sync, {} });
}

// One code serves two receivers, chosen by toSignInCore. Although the send is synchronous, the
// receiver owns the record copy and frees it; the release only covers the case that nobody was
// reached. Calling release() here as well, as sendEvent5060() does, would delete the copy twice.
void MainEventProcess::sendEvent4235(const QString &loginText1, const QString &loginText2,
                                     const LoginConfigData &record, bool toSignInCore)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4235, toSignInCore ? PLUGIN_ID_SIGNINCORE : PLUGIN_ID_PEERCORE, Sync,
           payloadOf(loginText1, loginText2, address), release });
}

void MainEventProcess::sendEvent4245(const QString &employeeCode, const QString &newPassword)
{
    send({ 4245, PLUGIN_ID_SIGNINCORE, Sync, payloadOf(employeeCode, newPassword) });
}

void MainEventProcess::sendEvent4247()
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4247, PLUGIN_ID_PEERPANEL, Sync, {} });
}

void MainEventProcess::sendEvent4252(const QString &requestId, const QString &text2,
                                     const QString &text3, const QString &text4, bool flag)
{
    send({ 4252,
           PLUGIN_ID_TALKPANEL,
           Sync,
           payloadOf(requestId, text2, text3, text4, flag),
           {},
           {},
           Source::Empty });
}

void MainEventProcess::sendEvent4254(const QString &contactId)
{
    send({ 4254, PLUGIN_ID_TALKPANEL, Sync, payloadOf(contactId) });
}

void MainEventProcess::showScreenshot()
{
    send({ 4257, PLUGIN_ID_TALKPANEL, Sync, {} });
}

// The payload has no type marks, so the receiver must read the same types in the same order. With
// the two-letter id "u1" it is 22 bytes: 4 for the length, 4 for the UTF-16 text, 12 for the three
// ints and 2 for the two bools.
void MainEventProcess::sendEvent4271(const QString &userId, int cursorX, int cursorY, int number,
                                     bool flag1, bool flag2)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4271, PLUGIN_ID_PEERPANEL, Sync,
           payloadOf(userId, cursorX, cursorY, number, flag1, flag2) });
}

void MainEventProcess::sendEvent4272()
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4272, PLUGIN_ID_PEERPANEL, Async, {}, {}, {}, Source::Empty });
}

void MainEventProcess::showVcard(const QString &userId)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4278, PLUGIN_ID_PEERPANEL, Sync, payloadOf(userId) });
}

// Two ints make a payload of 8 bytes, sent to both targets. As the send is synchronous,
// PLUGIN_ID_TALKCORE has finished with the presence before PLUGIN_ID_EXTBRIDGE hears of it.
// sendEvent4401() carries only the first value and goes to PLUGIN_ID_TALKCORE alone.
void MainEventProcess::sendEvent4279(int presence, int presenceValue)
{
    sendToEach(4279, { { PLUGIN_ID_TALKCORE, Always }, { PLUGIN_ID_EXTBRIDGE, Always } }, Sync,
               payloadOf(presence, presenceValue));
}

void MainEventProcess::sendEvent4282()
{
    send({ 4282, PLUGIN_ID_PEERPANEL, Async, {} });
}

void MainEventProcess::sendEvent4292(const QString &taskId)
{
    send({ 4292, PLUGIN_ID_SLABCORE, Sync, payloadOf(taskId) });
}

void MainEventProcess::sendEvent4299(bool exiting)
{
    send({ 4299, PLUGIN_ID_SLABCORE, Sync, payloadOf(exiting) });
}

void MainEventProcess::showSysSetting(int page)
{
    loadFirst(PLUGIN_ID_PREFPANEL);
    send({ 4306, PLUGIN_ID_PREFPANEL, Sync, payloadOf(page) });
}

// The request is written as a QByteArray, a length and then raw bytes, while the argument is
// written as UTF-16 text. A receiver that reads one as the other gets garbage. sendEvent4923()
// uses the same layout under another code, so the two should change together.
void MainEventProcess::sendEvent4311(bool maximised, const QString &argument,
                                     const QByteArray &request, int pageKind)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4311, PLUGIN_ID_FEEDPANEL, Sync, payloadOf(maximised, argument, request, pageKind) });
}

void MainEventProcess::sendEvent4315(bool maximised)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4315, PLUGIN_ID_FEEDPANEL, Sync, payloadOf(maximised) });
}

void MainEventProcess::sendEvent4327()
{
    // The cast fixes the width: a qint64 is written as 8 bytes, while a plain 0 would be an int of
    // 4 bytes and a receiver reading a qint64 would run past the end of the payload.
    sendToEach(4327, { { PLUGIN_ID_PEERCORE, Always }, { PLUGIN_ID_EXTBRIDGE, WhenLoaded } }, Sync,
               payloadOf(qint64(0)));
}

// Takes an address instead of a record, so no copy is made and no release is given: nothing here
// frees the record, whether or not the event reaches a receiver. The address goes both into the
// payload and into the values of the event. 4348 and 4349 work the same way.
void MainEventProcess::sendEvent4344(qint64 recordAddress)
{
    send({ 4344, PLUGIN_ID_PEERCORE, Sync, payloadOf(recordAddress), {}, { recordAddress } });
}

void MainEventProcess::sendEvent4348(qint64 recordAddress)
{
    send({ 4348, PLUGIN_ID_TALKPANEL, Sync, payloadOf(recordAddress), {}, { recordAddress } });
}

void MainEventProcess::sendEvent4349(qint64 recordAddress, bool flag)
{
    send(
        { 4349, PLUGIN_ID_TALKPANEL, Sync, payloadOf(recordAddress, flag), {}, { recordAddress } });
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

void MainEventProcess::sendEvent4365(const QString &contactId, bool flag)
{
    send({ 4365, PLUGIN_ID_PEERCORE, Sync, payloadOf(contactId, flag) });
}

void MainEventProcess::sendEvent4382(const QString &chatKey, bool flag)
{
    send({ 4382, PLUGIN_ID_TALKPANEL, Sync, payloadOf(chatKey, flag) });
}

// The address is written first and the flag after it, 9 bytes in all. The receiver takes over the
// copy even though the call is synchronous, so it must not be freed here after the send.
void MainEventProcess::sendEvent4383(const MucData &record, bool flag)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4383, PLUGIN_ID_TALKPANEL, Sync, payloadOf(address, flag), release });
}

void MainEventProcess::sendEvent4401(int presence)
{
    send({ 4401, PLUGIN_ID_TALKCORE, Sync, payloadOf(presence) });
}

void MainEventProcess::sendEvent4420(const QString &text1, const QString &text2,
                                     const QStringList &items)
{
    send({ 4420, PLUGIN_ID_TALKPANEL, Async, payloadOf(text1, text2, items) });
}

void MainEventProcess::sendEvent4487(bool flag, const QString &text)
{
    send({ 4487, PLUGIN_ID_TALKPANEL, Sync, payloadOf(flag, text) });
}

void MainEventProcess::sendEvent4492(bool flag)
{
    send({ 4492, PLUGIN_ID_PEERCORE, Sync, payloadOf(flag) });
}

void MainEventProcess::sendEvent4493(const QString &text)
{
    send({ 4493, PLUGIN_ID_TALKPANEL, Sync, payloadOf(text) });
}

void MainEventProcess::showHtmlImg(const QString &currentPicture, const QStringList &allPictures)
{
    send({ 4494, PLUGIN_ID_TALKPANEL, Sync, payloadOf(currentPicture, allPictures) });
}

void MainEventProcess::sendEvent4495(const QString &target, const QString &fileId,
                                     const QString &fileName, const QString &fileSize,
                                     const QString &kind)
{
    send({ 4495, PLUGIN_ID_TALKPANEL, Sync, payloadOf(target, fileId, fileName, fileSize, kind) });
}

void MainEventProcess::sendEvent4502(bool flag, int noticeCount, int noticeKind,
                                     const QString &text)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4502, PLUGIN_ID_FEEDPANEL, Async, payloadOf(flag, noticeCount, noticeKind, text) });
}

void MainEventProcess::sendEvent4513(const QString &text)
{
    send({ 4513, PLUGIN_ID_TALKPANEL, Sync, payloadOf(text) });
}

// The address appears twice, between the two texts in the payload and alone in the values. Both
// name the same single copy, so it may be freed only once. The order is posted, and the caller's
// own record may be gone by the time it arrives, which is why a copy is sent.
void MainEventProcess::sendFileMsgBoxAction(const QString &chatId, const MessageData &record,
                                            const QString &action)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4521,
           PLUGIN_ID_TALKPANEL,
           Async,
           payloadOf(chatId, address, action),
           release,
           { address } });
}

// Each receiver gets its own copy to free, made only after its guard has passed. With only
// PLUGIN_ID_PEERPANEL and PLUGIN_ID_FEEDPANEL loaded among the guarded targets, four copies and
// four events are made. The code is repeated in every entry because sendCopyToEach() takes it from
// there; an entry without it would go out with code 0.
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

// 4569, 4571 and 4572 carry the same record type in the same layout to the same plug-in, so only
// the code tells the receiver which one it has.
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

void MainEventProcess::sendEvent4577(const QString &tab, const QString &argument)
{
    if (!isLoaded(PLUGIN_ID_DOCCORE))
        return;
    send({ 4577, PLUGIN_ID_DOCCORE, Sync, payloadOf(tab, argument) });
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

// The same notice goes out under two codes, 4616 for PLUGIN_ID_PEERCORE and 4571 for
// PLUGIN_ID_TALKPANEL, each with its own copy. It already includes what sendEvent4571() does, so
// calling both would give PLUGIN_ID_TALKPANEL the notice twice.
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

void MainEventProcess::sendEvent4623(const QString &text1, const QString &text2)
{
    send({ 4623, PLUGIN_ID_TALKCORE, Async, payloadOf(text1, text2) });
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

void MainEventProcess::sendEvent4663(const QString &contactId)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4663, PLUGIN_ID_PEERPANEL, Sync, payloadOf(contactId) });
}

// The address says nothing about the type behind it; the code alone does. 4664 means a
// MessageContentData and 4665 a FourTextRecord, both after a target text. Changing the record type
// here without changing the cast in the receiver would make it read and delete the wrong type.
void MainEventProcess::sendEvent4664(const QString &target, const MessageContentData &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4664, PLUGIN_ID_TALKPANEL, Async, payloadOf(target, address), release });
}

void MainEventProcess::sendEvent4665(const QString &target, const FourTextRecord &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4665, PLUGIN_ID_TALKPANEL, Async, payloadOf(target, address), release });
}

void MainEventProcess::sendEvent4668(const QString &contactId, bool flag)
{
    if (!isLoaded(PLUGIN_ID_PEERPANEL))
        return;
    send({ 4668, PLUGIN_ID_PEERPANEL, Sync, payloadOf(contactId, flag) });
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

// The flag of an Order is true by default, and this order and 4688 turn it off. The empty values
// and Source::Main are only spelled out because the flag is the last field.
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

void MainEventProcess::sendEvent4693(int number)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4693, PLUGIN_ID_FEEDPANEL, Async, payloadOf(number) });
}

void MainEventProcess::sendEvent4710(const VoteRecord &record)
{
    // The check comes before the copy, so nothing is allocated when the plug-in is absent. The
    // release is still given: a posted event arrives later, and being loaded at this moment does
    // not prove that somebody will receive it.
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4710, PLUGIN_ID_FEEDPANEL, Async, payloadOf(address), release });
}

void MainEventProcess::sendEvent4711(const QString &roomId, const VoteRecord &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4711, PLUGIN_ID_TALKPANEL, Async, payloadOf(roomId, address), release });
}

void MainEventProcess::sendEvent4714(const VoteRecord &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4714, PLUGIN_ID_TALKPANEL, Async, payloadOf(address), release });
}

// Five texts follow each other with nothing to tell them apart, so two swapped arguments would
// compile and go unnoticed until the receiver used them. The size is a qint64 of 8 bytes here,
// while 4495 sends its file size as text.
void MainEventProcess::sendEvent4717(const QString &sender, const QString &taskId,
                                     const QString &fileName, const QString &fileId,
                                     const QString &localPath, qint64 fileSize)
{
    send({ 4717, PLUGIN_ID_SLABCORE, Sync,
           payloadOf(sender, taskId, fileName, fileId, localPath, fileSize) });
}

void MainEventProcess::sendEvent4720(int messageType, const QString &storedBody,
                                     const QString &convertedBody)
{
    send({ 4720, PLUGIN_ID_TALKPANEL, Sync, payloadOf(messageType, storedBody, convertedBody) });
}

void MainEventProcess::sendEvent4739(const QString &invitationId, int answer)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4739, PLUGIN_ID_AVCORE, Sync, payloadOf(invitationId, answer) });
}

void MainEventProcess::sendEvent4741()
{
    if (!isLoaded(PLUGIN_ID_AUX))
        return;
    send({ 4741, PLUGIN_ID_AUX, Sync, {} });
}

void MainEventProcess::sendEvent4746(bool autoAway)
{
    send({ 4746, PLUGIN_ID_TALKPANEL, Sync, payloadOf(autoAway) });
}

void MainEventProcess::sendEvent4747()
{
    if (!isLoaded(PLUGIN_ID_HELPDESK))
        return;
    send({ 4747, PLUGIN_ID_HELPDESK, Sync, {} });
}

void MainEventProcess::sendEvent4795(const QString &text)
{
    send({ 4795, PLUGIN_ID_TALKPANEL, Sync, payloadOf(text) });
}

// Reaches more targets than the 4808 form below, which leaves out PLUGIN_ID_FEEDPANEL and
// PLUGIN_ID_AVCORE. The payload layout is the same in both. All receivers get the chat id and have
// finished when this returns.
void MainEventProcess::sendEmoticonSelected(const QString &chatId, const QString &code,
                                            const QString &picturePath, int panelKind)
{
    sendToEach(4807,
               { { PLUGIN_ID_TALKPANEL, Always },
                 { PLUGIN_ID_HELPDESK, WhenLoaded },
                 { PLUGIN_ID_FEEDPANEL, WhenLoaded },
                 { PLUGIN_ID_AVCORE, WhenLoaded } },
               Sync, payloadOf(chatId, code, picturePath, panelKind));
}

void MainEventProcess::sendEmoticonSelected4808(const QString &chatId, const QString &code,
                                                const QString &picturePath, int panelKind)
{
    sendToEach(4808, { { PLUGIN_ID_TALKPANEL, Always }, { PLUGIN_ID_HELPDESK, WhenLoaded } }, Sync,
               payloadOf(chatId, code, picturePath, panelKind));
}

// Posted, while a picked emoticon is sent directly, so a pick made straight after this call can
// reach a receiver before the notice does.
void MainEventProcess::notifyEmoticonPanelShown(bool shown, int panelKind)
{
    sendToEach(4813, { { PLUGIN_ID_TALKPANEL, Always }, { PLUGIN_ID_HELPDESK, WhenLoaded } }, Async,
               payloadOf(shown, panelKind));
}

// The record address comes before the number, 8 and 4 bytes, so the payload is 12 bytes long.
// Reading the number first would take half of the address and leave the rest misaligned.
void MainEventProcess::sendEvent4832(const DingMsgData &record, int number)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 4832, PLUGIN_ID_TALKPANEL, Async, payloadOf(address, number), release });
}

// Carries the kind between the invitation id and the answer, unlike 4739, which has only the id
// and the answer. Both numbers are ints, so a receiver using the wrong layout would read the kind
// as the answer without a stream error.
void MainEventProcess::sendEvent4866(const QString &invitationId, int kind, int answer)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4866, PLUGIN_ID_AVCORE, Sync, payloadOf(invitationId, kind, answer) });
}

void MainEventProcess::sendEvent4867()
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4867, PLUGIN_ID_AVCORE, Sync, {} });
}

void MainEventProcess::sendEvent4871(const QString &roomId)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4871, PLUGIN_ID_AVCORE, Sync, payloadOf(roomId) });
}

void MainEventProcess::sendEvent4872(const QString &invitationId)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4872, PLUGIN_ID_AVCORE, Sync, payloadOf(invitationId) });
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

void MainEventProcess::refreshLoginData(const QString &text1, const QString &text2)
{
    send({ 4910, PLUGIN_ID_SIGNINCORE, Async, payloadOf(text1, text2) });
}

void MainEventProcess::sendEvent4923(bool maximised, const QString &argument,
                                     const QByteArray &request, int pageKind)
{
    if (!isLoaded(PLUGIN_ID_FEEDPANEL))
        return;
    send({ 4923, PLUGIN_ID_FEEDPANEL, Sync, payloadOf(maximised, argument, request, pageKind) });
}

void MainEventProcess::sendEvent4947(bool flag)
{
    if (!isLoaded(PLUGIN_ID_DESKPANEL))
        return;
    send({ 4947, PLUGIN_ID_DESKPANEL, Sync, payloadOf(flag) });
}

// The plug-in is not loaded on demand here: when it is absent, the call has no effect. A caller
// that needs the meeting to open has to make sure of the plug-in first.
void MainEventProcess::joinMeeting(const QString &meetingId, bool flag)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4965, PLUGIN_ID_AVCORE, Sync, payloadOf(meetingId, flag) });
}

// The first argument is an int despite its name and takes 4 bytes, not the 1 byte of a bool. An
// empty list still writes its count of 0, so the text after it stays in its place.
void MainEventProcess::sendEvent4967(int flag, int number1, int number2, const QString &content,
                                     const QStringList &users, const QStringList &list,
                                     const QString &content2)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 4967, PLUGIN_ID_AVCORE, Async,
           payloadOf(flag, number1, number2, content, users, list, content2) });
}

void MainEventProcess::sendEvent4996(bool maximised)
{
    if (!isLoaded(PLUGIN_ID_DESKPANEL))
        return;
    send({ 4996, PLUGIN_ID_DESKPANEL, Sync, payloadOf(maximised) });
}

// The copy is a QMap<QString, QString> on the heap, and the receiver must cast the address to
// exactly that type. QMap shares its data until one side changes it, so the copy is cheap even for
// a long list of names.
void MainEventProcess::updateFriendNamePY(const QMap<QString, QString> &record)
{
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    send({ 5000, PLUGIN_ID_TALKCORE, Async, payloadOf(address), release });
}

void MainEventProcess::sendEvent5040(const QString &meetingId)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 5040, PLUGIN_ID_AVCORE, Sync, payloadOf(meetingId) });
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
    // The release is left out of the order on purpose: the bus could run it when nobody is
    // reached, and the next line would then delete the copy a second time. The send must stay
    // synchronous, because a posted event would arrive with the address of a record already freed.
    send({ 5060, PLUGIN_ID_AVCORE, Sync, payloadOf(address) });
    release();
}

void MainEventProcess::sendEvent5062(const AppointData &record)
{
    // The receiver only reads the copy during the call; it is freed here.
    EventManager::ReleaseRecord release;
    const qint64 address = heapCopy(record, &release);
    // The same ownership as in 5060: no release in the order, and the copy is freed after the call
    // whether or not anybody received it. A receiver that wants to keep the data has to copy it
    // before it returns.
    send({ 5062, PLUGIN_ID_TALKPANEL, Sync, payloadOf(address) });
    release();
}

void MainEventProcess::sendEvent5065(const QString &bookingId, int type)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 5065, PLUGIN_ID_AVCORE, Async, payloadOf(bookingId, type) });
}

void MainEventProcess::sendEvent5066(const QString &roomId)
{
    if (!isLoaded(PLUGIN_ID_AVCORE))
        return;
    send({ 5066, PLUGIN_ID_AVCORE, Async, payloadOf(roomId) });
}

void MainEventProcess::broadcastEvent5069()
{
    sendToEach(5069, { { PLUGIN_ID_TALKPANEL, Always }, { PLUGIN_ID_FEEDPANEL, Always } }, Sync,
               {});
}

void MainEventProcess::sendEvent5088(const QString &sessionId, bool markedRead)
{
    send({ 5088, PLUGIN_ID_TALKPANEL, Async, payloadOf(sessionId, markedRead) });
}

// 5110, 5113 and 5116 are posted without asking whether the plug-in is loaded. They carry plain
// texts, so there is nothing to free if nobody receives them. The order of the texts is the only
// thing that tells them apart.
void MainEventProcess::sendEvent5110(const QString &text1, const QString &text2,
                                     const QString &text3)
{
    send({ 5110, PLUGIN_ID_AVCORE, Async, payloadOf(text1, text2, text3) });
}

void MainEventProcess::sendEvent5113(const QString &text1, const QString &text2,
                                     const QString &text3, const QString &text4)
{
    send({ 5113, PLUGIN_ID_AVCORE, Async, payloadOf(text1, text2, text3, text4) });
}

void MainEventProcess::sendEvent5116(const QString &text1, const QString &text2,
                                     const QString &text3)
{
    send({ 5116, PLUGIN_ID_AVCORE, Async, payloadOf(text1, text2, text3) });
}

// Addressed to the main program itself, which does the loading. It must stay synchronous:
// loadFirst() is followed at once by an order to the same plug-in, and a posted request would let
// a synchronous order such as 4306 go out before the loading had begun.
void MainEventProcess::requestPluginLoad(const QString &pluginId)
{
    send({ 5119, PLUGIN_ID_MAIN, Sync, payloadOf(pluginId) });
}
