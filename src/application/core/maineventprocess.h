#pragma once

#include "eventmanager.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>

class AgentData;
struct AppointData;
class CSChannelData;
class CServiceNumData;
class SysUIData;
struct DingMsgData;
struct DynamicServiceCard;
struct LoginConfigData;
struct MeetingStartRecord;
struct MessageContentData;
struct MessageData;
struct MucData;
struct ThreeTextRecord;
struct FourTextRecord;
struct FriendData;
struct PresenceData;
struct TrayNoticeData;
struct VoteRecord;

// The main program's orders and notices to the plug-ins: one static operation
// per message, fixing its code, target, mode and payload. A record travels as
// the address of a heap copy; the receiver frees it, and when the event reached
// no receiver the sender does (through the bus's delivery report). An order
// guarded by the target being loaded makes nothing when it is not.
class MainEventProcess : public QObject
{
    Q_OBJECT

public:
    static void sendUpgradeInfoToLogin(bool updateFlag);
    static void requestVcard(const QString &userId);
    // flag: the receiver's; the favorites and the voters window pass true
    static void requestVcards(const QStringList &userIds, const QStringList &vcardVersions,
                              bool flag);
    static void sendLoginAction(const QString &action, const QString &userId, bool mobileLogin,
                                const QString &extra);
    // flag1, flag2: the chat panel's own options, passed through as the caller gives them
    static void sendEvent4188(const QString &chatId, bool flag1, bool flag2);
    // text1, text2: not called; what they carry is not known
    static void sendEvent4197(const QString &text1, const QString &text2);
    static void sendEvent4202(bool maximised);
    static void reloginAfterEnterpriseRegister(const QString &userPhone, const QString &password);
    static void reloginAfterChangeMultiCompany(const QString &companyCode, const QString &account,
                                               const QString &password);
    static void sendEvent4207();
    static void openHotKeySetUi();
    static void showLoginNew();
    static void quitLoginUi();
    // loginText1, loginText2: two texts of the stored login record, the pair the caller picks
    static void sendEvent4235(const QString &loginText1, const QString &loginText2,
                              const LoginConfigData &record, bool toSignInCore);
    static void sendEvent4245(const QString &employeeCode, const QString &newPassword);
    static void sendEvent4247();
    // text2 to flag: the remote-assistance prompt passes empty texts and false; their meaning is
    // the chat panel's
    static void sendEvent4252(const QString &requestId, const QString &text2, const QString &text3,
                              const QString &text4, bool flag);
    static void sendEvent4254(const QString &contactId);
    static void showScreenshot();
    // number, flag1, flag2: the own-card hover passes 0, 1 and 0; their meaning is the panel's
    static void sendEvent4271(const QString &userId, int cursorX, int cursorY, int number,
                              bool flag1, bool flag2);
    static void sendEvent4272();
    static void showVcard(const QString &userId);
    static void sendEvent4279(int presence, int presenceValue);
    // Asks the friends panel to open the user's profile settings (the nickname prompt).
    static void sendEvent4282();
    static void sendEvent4292(const QString &taskId);
    static void sendEvent4299(bool exiting);
    static void showSysSetting(int page);
    static void sendEvent4311(bool maximised, const QString &argument, const QByteArray &request,
                              int pageKind);
    static void sendEvent4315(bool maximised);
    static void sendEvent4327();
    static void sendEvent4344(qint64 recordAddress);
    static void sendEvent4348(qint64 recordAddress);
    // flag: not called; what it carries is not known
    static void sendEvent4349(qint64 recordAddress, bool flag);
    static void broadcastEvent4356();
    // flag: the delete prompt's stored flag, passed through
    static void sendEvent4365(const QString &contactId, bool flag);
    // flag: passed through from the caller; its meaning is the chat panel's
    static void sendEvent4382(const QString &chatKey, bool flag);
    // flag: opening a group chat passes true; its meaning is the chat panel's
    static void sendEvent4383(const MucData &record, bool flag);
    static void sendEvent4401(int presence);
    // text1, text2, items: forwarded to a chat as the caller gives them; their meaning is not known
    static void sendEvent4420(const QString &text1, const QString &text2, const QStringList &items);
    // flag, text: not called; what they carry is not known
    static void sendEvent4487(bool flag, const QString &text);
    // flag: not called; what it carries is not known
    static void sendEvent4492(bool flag);
    // text: not called; what it carries is not known
    static void sendEvent4493(const QString &text);
    static void showHtmlImg(const QString &currentPicture, const QStringList &allPictures);
    static void sendEvent4495(const QString &target, const QString &fileId, const QString &fileName,
                              const QString &fileSize, const QString &kind);
    // flag, text: going offline passes true and an empty text; their meaning is the feed panel's
    static void sendEvent4502(bool flag, int noticeCount, int noticeKind, const QString &text);
    // text: not called; what it carries is not known
    static void sendEvent4513(const QString &text);
    static void sendFileMsgBoxAction(const QString &chatId, const MessageData &record,
                                     const QString &action);
    static void broadcastSkinChange(const SysUIData &record);
    static void openClearFileUI();
    static void sendEvent4569(const TrayNoticeData &record);
    static void sendEvent4571(const TrayNoticeData &record);
    static void sendEvent4572(const TrayNoticeData &record);
    static void sendEvent4576();
    static void sendEvent4577(const QString &tab, const QString &argument);
    static void broadcastEvent4597();
    static void sendEvent4598();
    static void sendEvent4600();
    static void sendEvent4604();
    static void broadcastEvent4571(const TrayNoticeData &record);
    static void sendEvent4622(const CServiceNumData &record);
    // text1, text2: not called; what they carry is not known
    static void sendEvent4623(const QString &text1, const QString &text2);
    static void broadcastEvent4658();
    static void sendEvent4663(const QString &contactId);
    static void sendEvent4664(const QString &target, const MessageContentData &record);
    static void sendEvent4665(const QString &target, const FourTextRecord &record);
    // flag: passed through from the caller; its meaning is the panel's
    static void sendEvent4668(const QString &contactId, bool flag);
    static void sendEvent4679();
    static void sendEvent4680();
    static void sendEvent4681();
    static void sendEvent4687(const DynamicServiceCard &record);
    static void sendEvent4688(const ThreeTextRecord &record);
    static void sendEvent4690();
    static void sendEvent4692();
    // number: not called; what it carries is not known
    static void sendEvent4693(int number);
    static void sendEvent4710(const VoteRecord &record);
    static void sendEvent4711(const QString &roomId, const VoteRecord &record);
    static void sendEvent4714(const VoteRecord &record);
    static void sendEvent4717(const QString &sender, const QString &taskId, const QString &fileName,
                              const QString &fileId, const QString &localPath, qint64 fileSize);
    static void sendEvent4720(int messageType, const QString &storedBody,
                              const QString &convertedBody);
    static void sendEvent4739(const QString &invitationId, int answer);
    static void sendEvent4741();
    static void sendEvent4746(bool autoAway);
    static void sendEvent4747();
    static void sendEvent4795(const QString &text);
    static void sendEmoticonSelected(const QString &chatId, const QString &code,
                                     const QString &picturePath, int panelKind);
    static void sendEmoticonSelected4808(const QString &chatId, const QString &code,
                                         const QString &picturePath, int panelKind);
    static void notifyEmoticonPanelShown(bool shown, int panelKind);
    // number: passed through from the urgent-message prompt; its meaning is the chat panel's
    static void sendEvent4832(const DingMsgData &record, int number);
    static void sendEvent4866(const QString &invitationId, int kind, int answer);
    static void sendEvent4867();
    static void sendEvent4871(const QString &roomId);
    static void sendEvent4872(const QString &invitationId);
    static void sendEvent4895();
    static void sendEvent4896();
    static void sendEvent4897();
    static void sendEvent4903();
    static void sendEvent4904();
    static void sendEvent4905();
    static void refreshOrgWidget();
    // text1, text2: passed through from the main window; what they carry is not known
    static void refreshLoginData(const QString &text1, const QString &text2);
    static void sendEvent4923(bool maximised, const QString &argument, const QByteArray &request,
                              int pageKind);
    // flag: sent when the workbench roles arrive; its meaning is the workbench panel's
    static void sendEvent4947(bool flag);
    // flag: joining from the mail container passes true; its meaning is the multimedia plug-in's
    static void joinMeeting(const QString &meetingId, bool flag);
    // number1, number2, list: a schedule meeting passes 0, 0 and an empty list; their meaning is
    // the plug-in's
    static void sendEvent4967(int flag, int number1, int number2, const QString &content,
                              const QStringList &users, const QStringList &list,
                              const QString &content2);
    static void sendEvent4996(bool maximised);
    static void updateFriendNamePY(const QMap<QString, QString> &record);
    static void sendEvent5040(const QString &meetingId);
    static void sendEvent5053();
    static void sendEvent5059();
    static void sendEvent5060(const MeetingStartRecord &record);
    static void sendEvent5062(const AppointData &record);
    static void sendEvent5065(const QString &bookingId, int type);
    static void sendEvent5066(const QString &roomId);
    static void broadcastEvent5069();
    static void sendEvent5088(const QString &sessionId, bool markedRead);
    // text1 to text3: sent when a call invitation is accepted; what they carry is not known
    static void sendEvent5110(const QString &text1, const QString &text2, const QString &text3);
    // text1 to text4: sent when a call invitation is refused; what they carry is not known
    static void sendEvent5113(const QString &text1, const QString &text2, const QString &text3,
                              const QString &text4);
    // text1 to text3: not called; what they carry is not known
    static void sendEvent5116(const QString &text1, const QString &text2, const QString &text3);
    static void requestPluginLoad(const QString &pluginId);

    // The SIP-phone prompt's operations: nothing is sent.
    // text1, text2: two texts of an incoming call; nothing sends them yet
    static void sipPhoneAccept(const QString &text1, const QString &text2);
    static void sipPhoneRefuse(const QString &text1, const QString &text2);
    static void sipPhoneLookup(const QString &text1, const QString &text2);

private:
    enum Mode { Sync, Async };
    enum class Source { Main, Empty };
    enum Guard { Always, WhenLoaded };

    struct Order
    {
        int code;
        const char *target;
        Mode mode;
        QByteArray payload;
        EventManager::ReleaseRecord release = {};
        QList<qint64> values = {};
        Source source = Source::Main;
        bool flag = true;
    };

    struct Target
    {
        const char *guid;
        Guard guard;
        int code = 0;
    };

    // The one send every operation goes through. A synchronous send returns
    // the number of receivers and leaves the payload they answered in *reply.
    static int send(const Order &order, QByteArray *reply = nullptr);
    // One payload to several targets in order, each guard asked just before
    // its target's event.
    static void sendToEach(int code, std::initializer_list<Target> targets, Mode mode,
                           const QByteArray &payload);
    // A record to several targets: each event carries a copy of its own.
    template<typename T>
    static void sendCopyToEach(std::initializer_list<Target> targets, Mode mode, const T &record)
    {
        for (const Target &target : targets) {
            if (target.guard == WhenLoaded && !isLoaded(target.guid))
                continue;
            EventManager::ReleaseRecord release;
            const qint64 address = heapCopy(record, &release);
            send({ target.code, target.guid, mode, payloadOf(address), release });
        }
    }
    static bool isLoaded(const char *guid);
    // Asks the main program to load an on-demand plug-in when it is absent.
    static void loadFirst(const char *guid);

    template<typename... Args> static QByteArray payloadOf(const Args &...args)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        (out << ... << args);
        return bytes;
    }

    // A heap copy of `record` as the address the payload carries; `release`
    // frees it.
    template<typename T>
    static qint64 heapCopy(const T &record, EventManager::ReleaseRecord *release)
    {
        T *copy = new T(record);
        *release = [copy] { delete copy; };
        return qint64(quintptr(copy));
    }

public:
    // Queries: one synchronous event each, the answer read back from it. A
    // query that reached nobody, or whose payload came back empty or still
    // holding the request, answers the default record; a plain answer is
    // read as the receiver left it, and is the type's default when nobody
    // received the event.
    static FriendData getFriendData(const QString &userId);
    static int queryEvent4200();
    static int queryEvent4255(const QString &chatId);
    static QMap<QString, QList<MessageData>> queryEvent4259();
    static QString queryEvent4260(const QString &html);
    static QString queryEvent4261(const QString &text);
    static bool queryEvent4296(const QString &localPath);
    static bool queryEvent4298();
    static bool queryEvent4339(const QString &userId);
    // A new heap record the caller owns and deletes.
    static LoginConfigData *getLoginUserRecord();
    static QString queryEvent4366();
    // From the context's group map when it knows the group; else asked of the
    // slab core, and the answer is not kept.
    static MucData getMucData(const QString &groupId);
    // field2, field3: the two texts of the message that follow its sender id
    static QString queryEvent4457(const QString &senderId, const QString &field2,
                                  const QString &field3);
    static PresenceData queryEvent4602(const QString &userId);
    static CServiceNumData getServiceNumData(const QString &code);
    static AgentData queryEvent4748(const QString &userId);
    static CSChannelData queryEvent4799(const QString &channelId);
    static QStringList queryEvent4918();
    static int getChatLeftWidth();
    static QString startShareSelect(int maxCount, bool forMail);
    static QString startScheduleSelect(int maxCount);
    static QString startSelectUser(int maxCount);

    // The picture to show for a contact or group; tells the friends core
    // which head images exist (once per user) and which are missing.
    static QString getHeadImage(const QString &userId, const QString &path, unsigned kind,
                                const QString &extra);
    static FriendData getMyFriendData();
    static bool isFeatureEnabled(int number);
    static bool isConnected();

private:
    struct Answer
    {
        int reached = 0; // receivers of the event
        QByteArray request;
        QByteArray payload; // as the receivers left it
    };
    static Answer ask(int code, const char *target, const QByteArray &request,
                      Source source = Source::Main);
    // The plug-in's record the answer addresses; null when the event reached
    // nobody or the payload is empty, still the request, or addresses nothing.
    static void *answeredRecord(const Answer &answer);
    // A record answer copied into *result; the plug-in's record is freed
    // unless it keeps it. False, with *result untouched, for no record.
    template<typename T> static bool takeRecord(const Answer &answer, T *result, bool kept = false)
    {
        T *record = static_cast<T *>(answeredRecord(answer));
        if (!record)
            return false;
        *result = *record;
        if (!kept)
            delete record;
        return true;
    }
    // A plain answer as it stands; the type's default when nobody answered.
    template<typename T> static T plainAnswer(const Answer &answer)
    {
        T value {};
        if (answer.reached == 0)
            return value;
        QDataStream in(answer.payload);
        in >> value;
        return in.status() == QDataStream::Ok ? value : T {};
    }
};
