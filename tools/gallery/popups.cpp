// The corner popups: urgent messages (ding, reply mention, duu), the file
// notice, call and conference invitations, the internet-phone popup, a
// remote-assistance request, the other-terminal notices and the quick notice,
// in Chinese, with names the stand-in plug-ins answer.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "corner/androidmsg.h"
#include "corner/avmsgbox.h"
#include "corner/biumsgbox.h"
#include "corner/filemsgbox.h"
#include "corner/sipphonemsgbox.h"
#include "corner/vncmsgbox.h"
#include "gallery.h"
#include "pluginmanager.h"
#include "quicknotice/cquickmsgnoticewidget.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char kColleague[] = "zhangwei";
const char kGroup[] = "room-project";

// Wraps the fields with their record type, for example {"record": "MucData", "fields": {"roomJid":
// "room-project", ...}}.
QJsonObject record(const char *type, const QJsonObject &fields)
{
    return { { "record", type }, { "fields", fields } };
}

QJsonObject fixture()
{
    // The keys of the choices are the ids, so a request whose first string is "zhangwei" is meant
    // to get that colleague's record.
    auto chosen = [](const QJsonObject &choices) {
        return QJsonObject { { "byFirstString", choices } };
    };
    const QJsonObject contacts {
        { kColleague, record("FriendData", { { "jid", kColleague }, { "nickName", "张伟" } }) }
    };
    const QJsonObject groups {
        { kGroup, record("MucData", { { "roomJid", kGroup }, { "roomName", "项目组" } }) }
    };
    return {
        { "TalkCore", QJsonObject { { "replies", QJsonObject { { "4157", chosen(contacts) } } } } },
        { "SlabCore",
          QJsonObject { { "replies",
                          QJsonObject { { "4422", chosen(groups) },
                                        { "4457", QJsonObject { { "string", "李娜" } } } } } } },
    };
}

DingMsgFileInfo picture()
{
    DingMsgFileInfo info;
    info.name = QStringLiteral("photo.png");
    return info;
}

// Only the level and the text differ between the urgent messages; session and sender stay the
// same.
DuuMsgData duu(int level, const QString &content)
{
    DuuMsgData message;
    message.sessionId = QStringLiteral("duu-1");
    message.createrJid = QString::fromLatin1(kColleague);
    message.createrNickName = QStringLiteral("张伟");
    message.msgContent = content;
    message.level = level;
    return message;
}

// The sender is the colleague in either case, but chatType 3 puts the message into the group. So
// (17, 3) is a spreadsheet sent to "room-project", and (1, 2) is a PDF in the chat with
// "zhangwei".
MessageData fileMessage(int type, int chatType)
{
    MessageData message;
    message.displayKind = type;
    message.chatType = chatType;
    message.senderJid = QString::fromLatin1(kColleague);
    message.chatJid = QString::fromLatin1(chatType == 3 ? kGroup : kColleague);
    message.fileName = type == 17 ? QStringLiteral("2026年度预算（终稿）.xlsx")
                                  : QStringLiteral("项目进度报告.pdf");
    return message;
}

} // namespace

// Returns 1 when the stand-ins could not be prepared.
int galleryPopups(GalleryWriter &writer)
{
    // The directory and the fixture in it are removed when this object goes out of scope, so it
    // lives as long as the function, past the unloading of the plug-ins.
    QTemporaryDir scratch;
    QFile file(scratch.filePath(QStringLiteral("fixture.json")));
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "gallery: cannot write the stand-ins' fixture\n");
        return 1;
    }
    file.write(QJsonDocument(fixture()).toJson());
    // Closing writes out what is still buffered, so the file is complete before a plug-in can read
    // it.
    file.close();
    // Set before the plug-ins are loaded, so the path is there from their start.
    qputenv("TOVANE_STANDIN_FIXTURE", QFile::encodeName(file.fileName()));
    PluginManager::setPluginsDirectory(QCoreApplication::applicationDirPath()
                                       + QStringLiteral("/plugins"));
    PluginManager::instance()->loadPlugin();

    LoginUserInfo account;
    account.userId = QStringLiteral("me");
    // The context gets the address of a local variable. It is set back to null before the function
    // returns, or it would point at a dead object.
    CommonFun::getAppContext()->setLoginUserInfo(&account);
    MyProfileData me;
    // The profile carries the same id as the account, so both describe one user.
    me.jid = account.userId;
    me.card.nickName = QStringLiteral("王小明");
    me.card.employeeCode = QStringLiteral("E0042");
    me.card.photoPath = QStringLiteral("Resources/SystemAvatar/kelion002.png");
    CommonFun::setMyProfileData(me);


    DingMsgData ding;
    ding.sessionId = QStringLiteral("ding-1");
    ding.createrJid = QString::fromLatin1(kColleague);
    ding.createrNickName = QStringLiteral("张伟");
    ding.msgContent = QStringLiteral("下午三点的评审会提前到两点，请准时参加。");
    ding.picList = { picture() };
    auto *dingBox = new BiuMsgBox;
    dingBox->setDingMsgData(ding);
    writer.save(dingBox, QStringLiteral("urgent-ding"));
    delete dingBox;

    DingReplyData reply;
    reply.sessionId = QStringLiteral("ding-1");
    reply.replierJid = QString::fromLatin1(kColleague);
    reply.replierName = QStringLiteral("张伟");
    // The mention holds an id before the bar and a name after it. They are the id and nickname set
    // up above, so the reply mentions the logged-in user.
    reply.content = QStringLiteral("{{@me|王小明}} 材料已经发到群里了");
    auto *replyBox = new BiuMsgBox;
    replyBox->setDingReplyMsg(reply);
    writer.save(replyBox, QStringLiteral("urgent-reply"));
    delete replyBox;

    // One box takes three messages in turn, so these pictures also show whether a new message
    // fully replaces the previous one.
    BiuMsgBox duuBox;
    duuBox.setDuuMsgData(duu(1, QStringLiteral("服务器维护通知：今晚十点停机一小时。")));
    writer.save(&duuBox, QStringLiteral("urgent-duu-level1"));
    duuBox.setDuuMsgData(duu(0, QStringLiteral("请确认本周的值班安排。")));
    writer.save(&duuBox, QStringLiteral("urgent-duu-level0"));
    // Only the second literal is repeated: the greeting appears once and the long sentence three
    // times, enough to show how the box handles a text that is too long for it.
    duuBox.setDuuMsgData(
        duu(0,
            QStringLiteral("各位同事：")
                + QStringLiteral("本季度的考核材料请于周五下班前提交到共享目录，"
                                 "逾期将无法计入本季度绩效，请相互转告，谢谢配合。")
                      .repeated(3)));
    writer.save(&duuBox, QStringLiteral("urgent-duu-long"));
    duuBox.hide();

    // The id passed here matches the message's chatJid each time: the colleague for chat type 2,
    // the group for chat type 3.
    FileMsgBox::instance()->setdata(QString::fromLatin1(kColleague), fileMessage(1, 2));
    writer.save(FileMsgBox::instance(), QStringLiteral("file-type1"));
    FileMsgBox::instance()->setdata(QString::fromLatin1(kGroup), fileMessage(17, 3));
    writer.save(FileMsgBox::instance(), QStringLiteral("file-type17-group"));
    FileMsgBox::instance()->setdata(QString::fromLatin1(kGroup), fileMessage(1, 3));
    writer.save(FileMsgBox::instance(), QStringLiteral("file-group"));
    delete FileMsgBox::instance();

    AVMsgBox::instance()->showConferenceInvite(QStringLiteral("inv-1"),
                                               QString::fromLatin1(kColleague),
                                               QStringLiteral("周例会"), QString(), 0);
    writer.save(AVMsgBox::instance(), QStringLiteral("invite-conference"));
    // The same box goes from the conference to the call without being deleted, so the second
    // picture shows it reused.
    AVMsgBox::instance()->showCallInvite(QStringLiteral("inv-2"), QString::fromLatin1(kColleague),
                                         0, QString(), QString());
    writer.save(AVMsgBox::instance(), QStringLiteral("invite-call"));
    delete AVMsgBox::instance();

    MessageData call;
    call.senderJid = QString::fromLatin1(kColleague);
    call.displayName = QStringLiteral("张伟（研发中心）");
    SipPhoneMsgBox::instance()->setCallData(call);
    writer.save(SipPhoneMsgBox::instance(), QStringLiteral("sip-call"));
    SipPhoneMsgBox::instance()->hide();

    TrayNoticeData request;
    request.kind = 1;
    request.requestId = QStringLiteral("r-1");
    // Deliberately longer than the names in the other popups, to show how the box fits it in.
    request.name = QStringLiteral("信息技术部桌面运维支持组张伟");
    VNCMsgBox::instance()->setTrayNotice(request);
    writer.save(VNCMsgBox::instance(), QStringLiteral("remote-request-longname"));
    VNCMsgBox::instance()->hide();

    AndroidMsg::instance()->showAtCorner();
    AndroidMsg::instance()->setLoginInfo(0, true);
    writer.save(AndroidMsg::instance(), QStringLiteral("otherterminal-login"));
    // Changes the notice that is already in the corner instead of opening a second one.
    AndroidMsg::instance()->setLoginInfo(1, false);
    writer.save(AndroidMsg::instance(), QStringLiteral("otherterminal-offline"));
    delete AndroidMsg::instance();

    CQuickMsgNoticeWidget quick;
    MessageData message;
    message.senderName = QStringLiteral("张伟");
    message.content = QStringLiteral("晚上一起吃饭吗？我在楼下等你，顺便把文件带给你。");
    quick.setData(QString::fromLatin1(kColleague), message);
    writer.save(&quick, QStringLiteral("quicknotice"));

    // Undone in this order: the context lets go of the local account, the plug-ins are unloaded,
    // and the variable is removed so that nothing started later is pointed at a fixture that no
    // longer exists.
    CommonFun::getAppContext()->setLoginUserInfo(nullptr);
    PluginManager::instance()->unloadAll();
    qunsetenv("TOVANE_STANDIN_FIXTURE");
    return 0;
}
