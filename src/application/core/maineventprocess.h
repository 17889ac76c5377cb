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
    static void sendUpgradeInfoToLogin(bool a1);
    static void requestVcard(const QString &a1);
    static void requestVcards(const QStringList &a1, const QStringList &a2, bool a3);
    static void sendLoginAction(const QString &a1, const QString &a2, bool a3, const QString &a4);
    static void sendEvent4188(const QString &a1, bool a2, bool a3);
    static void sendEvent4197(const QString &a1, const QString &a2);
    static void sendEvent4202(bool a1);
    static void reloginAfterEnterpriseRegister(const QString &a1, const QString &a2);
    static void reloginAfterChangeMultiCompany(const QString &a1, const QString &a2,
                                               const QString &a3);
    static void sendEvent4207();
    static void openHotKeySetUi();
    static void showLoginNew();
    static void quitLoginUi();
    static void sendEvent4235(const QString &a1, const QString &a2, const LoginConfigData &record,
                              bool toSignInCore);
    static void sendEvent4245(const QString &a1, const QString &a2);
    static void sendEvent4247();
    static void sendEvent4252(const QString &a1, const QString &a2, const QString &a3,
                              const QString &a4, bool a5);
    static void sendEvent4254(const QString &a1);
    static void showScreenshot();
    static void sendEvent4271(const QString &a1, int a2, int a3, int a4, bool a5, bool a6);
    static void sendEvent4272();
    static void showVcard(const QString &a1);
    static void sendEvent4279(int a1, int a2);
    static void sendEvent4292(const QString &a1);
    static void sendEvent4299(bool a1);
    static void showSysSetting(int a1);
    static void sendEvent4311(bool a1, const QString &a2, const QByteArray &a3, int a4);
    static void sendEvent4315(bool a1);
    static void sendEvent4327();
    static void sendEvent4344(qint64 a1);
    static void sendEvent4348(qint64 a1);
    static void sendEvent4349(qint64 a1, bool a2);
    static void broadcastEvent4356();
    static void sendEvent4365(const QString &a1, bool a2);
    static void sendEvent4382(const QString &a1, bool a2);
    static void sendEvent4383(const MucData &record, bool a2);
    static void sendEvent4401(int a1);
    static void sendEvent4420(const QString &a1, const QString &a2, const QStringList &a3);
    static void sendEvent4487(bool a1, const QString &a2);
    static void sendEvent4492(bool a1);
    static void sendEvent4493(const QString &a1);
    static void showHtmlImg(const QString &a1, const QStringList &a2);
    static void sendEvent4495(const QString &a1, const QString &a2, const QString &a3,
                              const QString &a4, const QString &a5);
    static void sendEvent4502(bool a1, int a2, int a3, const QString &a4);
    static void sendEvent4513(const QString &a1);
    static void sendFileMsgBoxAction(const QString &a1, const MessageData &record,
                                     const QString &a3);
    static void broadcastSkinChange(const SysUIData &record);
    static void openClearFileUI();
    static void sendEvent4569(const TrayNoticeData &record);
    static void sendEvent4571(const TrayNoticeData &record);
    static void sendEvent4572(const TrayNoticeData &record);
    static void sendEvent4576();
    static void sendEvent4577(const QString &a1, const QString &a2);
    static void broadcastEvent4597();
    static void sendEvent4598();
    static void sendEvent4600();
    static void sendEvent4604();
    static void broadcastEvent4571(const TrayNoticeData &record);
    static void sendEvent4622(const CServiceNumData &record);
    static void sendEvent4623(const QString &a1, const QString &a2);
    static void broadcastEvent4658();
    static void sendEvent4663(const QString &a1);
    static void sendEvent4664(const QString &a1, const MessageContentData &record);
    static void sendEvent4665(const QString &a1, const FourTextRecord &record);
    static void sendEvent4668(const QString &a1, bool a2);
    static void sendEvent4679();
    static void sendEvent4680();
    static void sendEvent4681();
    static void sendEvent4687(const DynamicServiceCard &record);
    static void sendEvent4688(const ThreeTextRecord &record);
    static void sendEvent4690();
    static void sendEvent4692();
    static void sendEvent4693(int a1);
    static void sendEvent4710(const VoteRecord &record);
    static void sendEvent4711(const QString &a1, const VoteRecord &record);
    static void sendEvent4714(const VoteRecord &record);
    static void sendEvent4717(const QString &a1, const QString &a2, const QString &a3,
                              const QString &a4, const QString &a5, qint64 a6);
    static void sendEvent4720(int a1, const QString &a2, const QString &a3);
    static void sendEvent4739(const QString &a1, int a2);
    static void sendEvent4741();
    static void sendEvent4746(bool a1);
    static void sendEvent4747();
    static void sendEvent4795(const QString &a1);
    static void sendEmoticonSelected(const QString &a1, const QString &a2, const QString &a3,
                                     int a4);
    static void sendEmoticonSelected4808(const QString &a1, const QString &a2, const QString &a3,
                                         int a4);
    static void notifyEmoticonPanelShown(bool a1, int a2);
    static void sendEvent4832(const DingMsgData &record, int a2);
    static void sendEvent4866(const QString &a1, int a2, int a3);
    static void sendEvent4867();
    static void sendEvent4871(const QString &a1);
    static void sendEvent4872(const QString &a1);
    static void sendEvent4895();
    static void sendEvent4896();
    static void sendEvent4897();
    static void sendEvent4903();
    static void sendEvent4904();
    static void sendEvent4905();
    static void refreshOrgWidget();
    static void refreshLoginData(const QString &a1, const QString &a2);
    static void sendEvent4923(bool a1, const QString &a2, const QByteArray &a3, int a4);
    static void sendEvent4947(bool a1);
    static void joinMeeting(const QString &a1, bool a2);
    static void sendEvent4967(int a1, int a2, int a3, const QString &a4, const QStringList &a5,
                              const QStringList &a6, const QString &a7);
    static void sendEvent4996(bool a1);
    static void updateFriendNamePY(const QMap<QString, QString> &record);
    static void sendEvent5040(const QString &a1);
    static void sendEvent5053();
    static void sendEvent5059();
    static void sendEvent5060(const MeetingStartRecord &record);
    static void sendEvent5062(const AppointData &record);
    static void sendEvent5065(const QString &a1, int a2);
    static void sendEvent5066(const QString &a1);
    static void broadcastEvent5069();
    static void sendEvent5088(const QString &a1, bool a2);
    static void sendEvent5110(const QString &a1, const QString &a2, const QString &a3);
    static void sendEvent5113(const QString &a1, const QString &a2, const QString &a3,
                              const QString &a4);
    static void sendEvent5116(const QString &a1, const QString &a2, const QString &a3);
    static void requestPluginLoad(const QString &a1);

    // The SIP-phone prompt's operations: nothing is sent.
    static void sipPhoneAccept(const QString &a1, const QString &a2);
    static void sipPhoneRefuse(const QString &a1, const QString &a2);
    static void sipPhoneLookup(const QString &a1, const QString &a2);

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
    static QString queryEvent4260(const QString &a1);
    static QString queryEvent4261(const QString &a1);
    static bool queryEvent4296(const QString &a1);
    static bool queryEvent4298();
    static bool queryEvent4339(const QString &a1);
    // A new heap record the caller owns and deletes.
    static LoginConfigData *getLoginUserRecord();
    static QString queryEvent4366();
    // From the context's group map when it knows the group; else asked of the
    // slab core, and the answer is not kept.
    static MucData getMucData(const QString &groupId);
    static QString queryEvent4457(const QString &a1, const QString &a2, const QString &a3);
    static PresenceData queryEvent4602(const QString &userId);
    static CServiceNumData getServiceNumData(const QString &code);
    static AgentData queryEvent4748(const QString &userId);
    static CSChannelData queryEvent4799(const QString &channelId);
    static QStringList queryEvent4918();
    static int getChatLeftWidth();
    static QString startShareSelect(int a1, bool a2);
    static QString startScheduleSelect(int a1);
    static QString startSelectUser(int a1);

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
