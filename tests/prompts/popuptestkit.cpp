#include "popuptestkit.h"

#include "baseevent.h"
#include "busrecorder.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/myprofiledata.h"
#include "standinbed.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMap>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace PopupTestKit {

const QString kUser = QStringLiteral("me@example.test");
const QString kZhang = QStringLiteral("zhang@example.test");
const QString kNoName = QStringLiteral("noname@example.test");
const QString kGroup = QStringLiteral("room-project");
const QString kRemarkGroup = QStringLiteral("room-design");
const QString kGroupSender = QStringLiteral("李娜");

namespace {

QJsonObject record(const char *type, const QJsonObject &fields)
{
    return { { "record", type }, { "fields", fields } };
}

QJsonObject fixture()
{
    const QJsonObject contacts {
        { kZhang, record("FriendData", { { "jid", kZhang }, { "nickName", "张伟" } }) },
        { kNoName, record("FriendData", { { "jid", "" } }) },
    };
    const QJsonObject groups {
        { kGroup, record("MucData", { { "roomJid", kGroup }, { "roomName", "项目组" } }) },
        { kRemarkGroup,
          record("MucData",
                 { { "roomJid", kRemarkGroup },
                   { "roomName", "设计组" },
                   { "roomRemarks", "设计评审" } }) },
    };
    auto chosen = [](const QJsonObject &choices) {
        return QJsonObject { { "byFirstString", choices } };
    };
    return {
        { "TalkCore", QJsonObject { { "replies", QJsonObject { { "4157", chosen(contacts) } } } } },
        { "SlabCore",
          QJsonObject {
              { "replies",
                QJsonObject { { "4422", chosen(groups) },
                              { "4457", QJsonObject { { "string", kGroupSender } } } } } } },
    };
}

} // namespace

void Bed::useContext()
{
    m_account.userId = kUser;
    // The context gets a pointer to a member of this Bed, and CommonFun a pointer to the context,
    // so the destructor has to take both back.
    m_context.setLoginUserInfo(&m_account);
    CommonFun::setAppContext(&m_context);
    MyProfileData me;
    me.jid = kUser;
    me.card.nickName = QStringLiteral("我自己");
    CommonFun::setMyProfileData(me);
}

Bed::Bed(const QString &caseName, bool avCore)
{
    useContext();
    StandinBed::reset();
    QStringList files = StandinBed::coreFiles();
    files << QStringLiteral("TalkPanel.dll") << QStringLiteral("AvCore.dll");
    const QString dir = StandinBed::makePluginsDir(caseName, files);
    StandinBed::useFixture(caseName, fixture());
    PluginManager::setPluginsDirectory(dir);
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    if (avCore)
        PluginManager::instance()->loadPluginDllInst(QStringLiteral("AvCore.dll"));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
}

Bed::~Bed()
{
    delete m_recorder;
    StandinBed::reset();
    CommonFun::setAppContext(nullptr);
    m_context.setLoginUserInfo(nullptr);
}

QList<QJsonObject> Bed::received(const QString &standin, int code) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &event : m_recorder->eventsFor(standin)) {
        if (event.value("code").toInt() == code)
            found.append(event);
    }
    return found;
}

// Runs the event loop for up to 5 s. More events than count also satisfy it, so exact numbers need
// a check of received afterwards.
bool Bed::waitFor(const QString &standin, int code, int count) const
{
    return QTest::qWaitFor([&] { return received(standin, code).size() >= count; }, 5000);
}

void Bed::clear()
{
    m_recorder->clear();
}

// An index past the end gives an undefined value and no error, since each lookup falls back to an
// empty object.
QJsonValue arg(const QJsonObject &event, int index)
{
    const QJsonObject value = event.value("args").toArray().at(index).toObject();
    if (value.value("type") == QLatin1String("record"))
        return value.value("fields");
    return value.value("value");
}

// Compares the addresses the event carried with the ones freed, in order. Carrying A and B passes
// with A, B freed, but fails with just A or with A, A, B. Null records, address "0", are left out,
// and an event without records needs an empty freed list.
bool freedOnce(const QJsonObject &event)
{
    QStringList carried;
    for (const QJsonValue &value : event.value("args").toArray()) {
        const QJsonObject one = value.toObject();
        if (one.value("type") == QLatin1String("record") && one.value("address").toString() != "0")
            carried.append(one.value("address").toString());
    }
    return event.value("freed").toArray() == QJsonArray::fromStringList(carried);
}

void sendToMain(int code, const QByteArray &payload)
{
    auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_TALKPANEL));
    // Synchronous delivery lets the caller check the effect on the next line. The event is deleted
    // here only when dispatch returns true.
    event->async = false;
    if (EventManager::instance()->dispatch(event))
        delete event;
}

void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers directly, past the event queue, so the widget has reacted by the time the
    // call returns and the real pointer plays no part.
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, {});
    QCoreApplication::sendEvent(widget, &event);
}

// The payload carries the map as a number that holds its address. Nothing here frees the map, so
// ownership goes with the number to whoever receives the event.
qint64 heapContactMap(const QStringList &ids, const QString &name)
{
    auto *map = new QMap<QString, FriendData>;
    for (const QString &id : ids) {
        FriendData contact(id);
        contact.card.nickName = name;
        map->insert(id, contact);
    }
    return qint64(quintptr(map));
}

} // namespace PopupTestKit
