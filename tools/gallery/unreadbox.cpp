// The unread box with one and with ten rows: persons, groups, a service
// number and a customer-service channel. The names and counts come from the
// stand-in plug-ins the box asks, as the real ones would answer.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "gallery.h"
#include "pluginmanager.h"
#include "records/messages/messagedata.h"
#include "tray/smallmsgbox.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Row
{
    const char *jid;
    const char *name; // the contact's nickname, the group's or the channel's name
    // Used for contacts only; fixture() does not pass it on for groups and channels.
    const char *picture;
    int count;
    int type; // 38: a service number
};

// The rows carry the edge cases: counts of 999 and 1000 on either side of the step to four digits,
// a name with a line break, and contacts with an empty picture path. The first row is also the one
// shown alone, and the file names of the pictures rely on there being ten.
const Row kRows[] = {
    { "zhangwei", "张伟", "Resources/SystemAvatar/kelion001.png", 3, 0 },
    { "room-project", "项目组", "", 12, 0 },
    { "weather", "天气预报", "", 1, 38 },
    { "KFCNL-help", "在线\n客服", "", 2, 0 },
    { "lina", "李娜", "Resources/SystemAvatar/kelion002.png", 999, 0 },
    { "room-all", "全体员工", "", 1000, 0 },
    { "wangfang", "王芳", "Resources/SystemAvatar/kelion003.png", 1, 0 },
    { "chenjing", "陈静", "", 5, 0 },
    { "room-design", "设计评审", "", 7, 0 },
    { "liuyang", "刘洋", "Resources/SystemAvatar/kelion001.png", 2, 0 },
};

// Wraps the fields with the name of their type, as in { "record": "MucData", "fields": {
// "roomName": ... } }.
QJsonObject record(const char *type, const QJsonObject &fields)
{
    return { { "record", type }, { "fields", fields } };
}

QJsonObject fixture()
{
    QJsonObject counts, contacts, channels, groups;
    for (const Row &row : kRows) {
        const QString jid = QString::fromUtf8(row.jid);
        const QString name = QString::fromUtf8(row.name);
        // For the first row this gives "zhangwei": { "int": 3 }.
        counts.insert(jid, QJsonObject { { "int", row.count } });
        if (CommonFun::isGroupChatId(jid))
            groups.insert(jid, record("MucData", { { "roomName", name } }));
        else if (CommonFun::isCustomerServiceJid(jid))
            channels.insert(jid, record("CSChannelData", { { "channelName", name } }));
        else
            contacts.insert(jid, record("FriendData", { { "jid", jid }, { "nickName", name },
                                                       { "photoPath", row.picture } }));
    }
    // Marks a reply as a choice by the call's first string, which here is the jid the answers are
    // keyed by.
    auto chosen = [](const QJsonObject &choices) {
        return QJsonObject { { "byFirstString", choices } };
    };
    return {
        { "TalkPanel", QJsonObject { { "replies", QJsonObject { { "4255", chosen(counts) } } } } },
        { "TalkCore", QJsonObject { { "replies", QJsonObject { { "4157", chosen(contacts) },
                                                               { "4799", chosen(channels) } } } } },
        { "SlabCore", QJsonObject { { "replies", QJsonObject { { "4422", chosen(groups) } } } } },
    };
}

// The order becomes the minute, padded to two digits: 3 gives 10:03:00 and 10 gives 10:10:00. It
// must stay below 60 to remain a valid time.
MessageData messageOf(const Row &row, int order)
{
    MessageData msg;
    msg.displayKind = row.type;
    msg.time = QStringLiteral("2026-12-14 10:%1:00").arg(order, 2, 10, QLatin1Char('0'));
    // Only a service number carries its name in the message; the other rows leave senderName
    // unset.
    if (row.type == 38)
        msg.senderName = QString::fromUtf8(row.name);
    return msg;
}

} // namespace

// Returns 1 when the stand-ins could not be prepared; the pictures' own
// failures are counted by the writer.
int galleryUnreadBox(GalleryWriter &writer)
{
    // Holds the fixture until the function ends, which is after the plug-ins are unloaded.
    QTemporaryDir scratch;
    const QString fixturePath = scratch.filePath(QStringLiteral("fixture.json"));
    QFile file(fixturePath);
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "gallery: cannot write the stand-ins' fixture\n");
        return 1;
    }
    file.write(QJsonDocument(fixture()).toJson());
    // Closed before any plug-in loads, so the whole text is on disk and not still in the buffer.
    file.close();
    // Must be set before the plug-ins are loaded, so that the path is there from their start.
    qputenv("TOVANE_STANDIN_FIXTURE", QFile::encodeName(fixturePath));
    PluginManager::setPluginsDirectory(QCoreApplication::applicationDirPath()
                                       + QStringLiteral("/plugins"));
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));


    SmallMsgBox *box = SmallMsgBox::instance();
    box->setdata(QString::fromUtf8(kRows[0].jid), messageOf(kRows[0], 0));
    box->showSmallMsgBox(0, 0);
    writer.save(box, QStringLiteral("unreadbox-1row"));
    int order = 1;
    // Starts again with the first row, now at minute 1 instead of 0, so the box receives eleven
    // messages for ten different jids.
    for (const Row &row : kRows)
        box->setdata(QString::fromUtf8(row.jid), messageOf(row, order++));
    box->updateShowSmallMsgBox();
    writer.save(box, QStringLiteral("unreadbox-10rows"));
    // The box is a shared instance, so its rows are cleared while the plug-ins it asks are still
    // loaded.
    box->removeAll();

    PluginManager::instance()->unloadAll();
    qunsetenv("TOVANE_STANDIN_FIXTURE");
    return 0;
}
