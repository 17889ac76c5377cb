#include "busrecorder.h"
#include "core/appcontext.h"
#include "baseevent.h"
#include "ciconbuttonex.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "pluginids.h"
#include "mainsignalsender.h"
#include "pluginmanager.h"
#include "records/contacts/frienddata.h"
#include "records/messages/messagedata.h"
#include "records/services/cservicenumdata.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "tray/mainwindowaccess.h"
#include "tray/requestlistdelegate.h"
#include "tray/smallmsgbox.h"
#include "tray/unreadentryroles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

// What the main window was asked to open.
class UnreadBoxMainWindow : public MainWindowAccess
{
public:
    void openChatWindow(const QString &jid, bool serviceNumber, bool show) override
    {
        opened.append(QStringList { jid, serviceNumber ? "service" : "contact",
                                    show ? "show" : "stay" });
    }
    bool isLoginFinished() const override { return true; }

    QList<QStringList> opened;
};

namespace {

const QString kTime = QStringLiteral("2026-12-14 10:00:00");

QString boxText(const char *key)
{
    return QCoreApplication::translate("SmallMsgBox", key);
}

MessageData message(int type, const QString &time = kTime, const QString &sender = QString())
{
    MessageData msg;
    msg.displayKind = type;
    msg.time = time;
    msg.senderName = sender;
    return msg;
}

QString personId(int number)
{
    return QStringLiteral("p%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString timeOf(int number)
{
    return QStringLiteral("2026-12-14 11:%1:00").arg(number, 2, 10, QLatin1Char('0'));
}

QJsonObject friendRecord(const QJsonObject &fields)
{
    return { { "record", "FriendData" }, { "fields", fields } };
}

// Counts per conversation: 2 unless a line says otherwise.
QJsonObject countReply(const QJsonObject &choices = QJsonObject())
{
    return { { "byFirstString", choices }, { "int", 2 } };
}

QJsonObject fixture()
{
    QJsonObject contacts {
        { "u1", friendRecord({ { "jid", "u1" }, { "nickName", "Alice" }, { "employeeCode", "E7" },
                               { "photoPath", "Resources/SystemAvatar/kelion001.png" },
                               { "version", 5 } }) },
        { "u2", friendRecord({ { "jid", "u2" }, { "nickName", "Svc" } }) },
        { "u3", friendRecord({ { "jid", "u3" }, { "nickName", "<b>Bold</b> & co" } }) },
        { "ke6005626532@lumex",
          friendRecord({ { "jid", "ke6005626532@lumex" }, { "nickName", "Team" },
                         { "photoPath", "/no/such/team.png" } }) },
    };
    for (int number = 0; number <= 12; ++number)
        contacts.insert(personId(number),
                        friendRecord({ { "jid", personId(number) },
                                       { "nickName", QStringLiteral("Person %1").arg(number) },
                                       { "version", number } }));
    const QJsonObject channels { { "KFCNL1",
                                   QJsonObject { { "record", "CSChannelData" },
                                                 { "fields", QJsonObject { { "channelName",
                                                                             "Help\nDesk\n" } } } } } };
    const QJsonObject groups {
        { "room1", QJsonObject { { "record", "MucData" },
                                 { "fields", QJsonObject { { "roomName", "Team" },
                                                           { "roomRemarks", "Ours" },
                                                           { "headImage",
                                                             "Resources/images/g1.png" } } } } },
        { "room2", QJsonObject { { "record", "MucData" },
                                 { "fields", QJsonObject { { "roomName", "Team" } } } } },
    };
    return {
        { "TalkPanel", QJsonObject { { "replies", QJsonObject { { "4255", countReply() } } } } },
        { "TalkCore", QJsonObject { { "replies",
                                      QJsonObject { { "4157", QJsonObject { { "byFirstString", contacts } } },
                                                    { "4799", QJsonObject { { "byFirstString", channels } } } } } } },
        { "SlabCore", QJsonObject { { "replies",
                                      QJsonObject { { "4422", QJsonObject { { "byFirstString", groups } } } } } } },
    };
}

} // namespace

class TestUnreadBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void rowByKind_data();
    void rowByKind();
    void countText_data();
    void countText();
    void tenRowsAndHeldBack();
    void heldBackTwiceKeepsOneCopy();
    void contactRefreshLeavesServiceRows();
    void toolTipShowsNameAsTyped();
    void burstSortsOnce();
    void windowHeight_data();
    void windowHeight();
    void rowPainting();
    void rowClickOpens_data();
    void rowClickOpens();
    void readAllOpensLastRow();
    void closeOnlyHides();
    void emptyBoxNeverShows();
    void hidesAfterPointerLeft();

private:
    QStandardItemModel *model() const;
    QStandardItem *rowOf(const QString &jid) const;
    QStringList rowJids() const;
    QList<QJsonObject> vcardRequests() const;
    int countQueries() const;
    void flushBus();
    void setCounts(const QJsonObject &reply);

    AppContext m_context;
    BusRecorder *m_recorder = nullptr;
    UnreadBoxMainWindow m_mainWindow;
    SmallMsgBox *m_box = nullptr;
};

void TestUnreadBox::initTestCase()
{
    // The painter's default head is "Resources/..." of the program folder.
    QVERIFY(QDir::setCurrent(QFileInfo(TestSupport::resourcesDir()).absolutePath()));
    CommonFun::setAppContext(&m_context);
    CServiceNumData service;
    service.servicecode = QStringLiteral("svc1");
    service.photoPath = QStringLiteral("Resources/images/svc1.png");
    m_context.mergeServiceNumMap({ { service.servicecode, service } });

    StandinBed::useFixture(QStringLiteral("unreadbox"), fixture());
    PluginManager::setPluginsDirectory(StandinBed::makePluginsDir(
        QStringLiteral("unreadbox"), { QStringLiteral("TalkCore.dll"), QStringLiteral("SlabCore.dll"),
                                       QStringLiteral("PeerCore.dll"), QStringLiteral("TalkPanel.dll") }));
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    QVERIFY(StandinBed::probe(QStringLiteral("TalkPanel")));
    QVERIFY(StandinBed::probe(QStringLiteral("SlabCore")));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
    m_box = SmallMsgBox::instance();
    m_box->setMainWindowAccess(&m_mainWindow);
}

void TestUnreadBox::cleanupTestCase()
{
    m_box->removeAll();
    m_box->setMainWindowAccess(nullptr);
    delete m_recorder;
    StandinBed::reset();
    CommonFun::setAppContext(nullptr);
}

void TestUnreadBox::init()
{
    m_box->removeAll();
    setCounts(countReply());
    m_mainWindow.opened.clear();
    flushBus();
    m_recorder->clear();
}

void TestUnreadBox::setCounts(const QJsonObject &reply)
{
    QVERIFY(StandinBed::probe(QStringLiteral("TalkPanel"))->setReply(4255, reply));
}

QStandardItemModel *TestUnreadBox::model() const
{
    return qobject_cast<QStandardItemModel *>(
        m_box->findChild<QListView *>(QStringLiteral("MsgList"))->model());
}

QStandardItem *TestUnreadBox::rowOf(const QString &jid) const
{
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (model()->item(row)->data(UnreadEntryRole::Jid).toString() == jid)
            return model()->item(row);
    }
    return nullptr;
}

QStringList TestUnreadBox::rowJids() const
{
    QStringList jids;
    for (int row = 0; row < model()->rowCount(); ++row)
        jids.append(model()->item(row)->data(UnreadEntryRole::Jid).toString());
    return jids;
}

QList<QJsonObject> TestUnreadBox::vcardRequests() const
{
    QList<QJsonObject> requests;
    for (const QJsonObject &event : m_recorder->eventsFor(QStringLiteral("PeerCore"))) {
        if (event.value("code").toInt() == 4159)
            requests.append(event);
    }
    return requests;
}

// Posted events travel in order: once a marker posted now has reached the
// contact plug-in, everything posted before it has too.
void TestUnreadBox::flushBus()
{
    const int marker = 9999;
    EventManager::instance()->post(
        new BaseEvent(marker, QByteArray(), PLUGIN_ID_PEERCORE, PLUGIN_ID_MAIN, {}, true, true));
    QTRY_VERIFY(!m_recorder->eventsFor(QStringLiteral("PeerCore")).isEmpty()
                && m_recorder->eventsFor(QStringLiteral("PeerCore")).last().value("code").toInt()
                    == marker);
}

int TestUnreadBox::countQueries() const
{
    int queries = 0;
    for (const QJsonObject &event : m_recorder->eventsFor(QStringLiteral("TalkPanel")))
        queries += event.value("code").toInt() == 4255;
    return queries;
}

void TestUnreadBox::rowByKind_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<MessageData>("msg");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("avatar");
    QTest::addColumn<bool>("square");
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("storedType");
    QTest::addColumn<QString>("vcardVersion"); // empty: no vCard request

    const QString muc = boxText("muc") + QChar(0xFF1A);
    MessageData posted = message(39);
    posted.senderJid = QStringLiteral("svc1");
    posted.noticeContent.srvType = 1;
    MessageData otherKind = message(39);
    otherKind.senderJid = QStringLiteral("svc1");

    QTest::newRow("group with remark") << "room1" << message(0) << muc + "Ours"
                                       << "Resources/images/g1.png" << true << false << 0 << "";
    QTest::newRow("group without remark")
        << "room2" << message(7) << muc + "Team"
        << "Resources/images/CommonCtrls/keim_muchead_max.png" << true << false << 7 << "";
    QTest::newRow("group post by a service number")
        << "room1" << posted << muc + "Ours" << "Resources/images/svc1.png" << true << false << 0
        << "";
    QTest::newRow("group, kind 39 not from a service number")
        << "room1" << otherKind << muc + "Ours" << "Resources/images/g1.png" << true << false << 0
        << "";
    QTest::newRow("customer service, line feeds in the name")
        << "KFCNL1" << message(0) << boxText("customer") + QChar(0xFF1A) + "HelpDesk"
        << "Resources/images/CommonCtrls/keim_customer.png" << false << false << 0 << "";
    QTest::newRow("product team's account") << "ke6005626532@lumex" << message(0)
                                            << QStringLiteral("Lumex团队") << "/no/such/team.png"
                                            << false << false << 0 << "";
    QTest::newRow("person with employee code")
        << "u1" << message(6) << "Alice(E7)" << "Resources/SystemAvatar/kelion001.png" << false
        << false << 6 << "5";
    QTest::newRow("service number with sender name")
        << "u2" << message(38, kTime, "Weather") << boxText("service") + ":Weather"
        << "Resources/images/FriendDetail/ic_portrait_public.png" << false << true << 0 << "";
    QTest::newRow("service number without sender name")
        << "u2" << message(38) << boxText("service") + ":" + boxText("service")
        << "Resources/images/FriendDetail/ic_portrait_public.png" << false << true << 0 << "";
}

void TestUnreadBox::rowByKind()
{
    QFETCH(QString, jid);
    QFETCH(MessageData, msg);
    QFETCH(QString, name);
    QFETCH(QString, avatar);
    QFETCH(bool, square);
    QFETCH(bool, service);
    QFETCH(int, storedType);
    QFETCH(QString, vcardVersion);

    m_box->setdata(jid, msg);
    QCOMPARE(m_box->visibleCount(), 1);
    QStandardItem *item = rowOf(jid);
    QVERIFY(item);
    QCOMPARE(item->data(UnreadEntryRole::Name).toString(), name);
    QCOMPARE(item->data(UnreadEntryRole::Avatar).toString(), avatar);
    QCOMPARE(item->data(UnreadEntryRole::Count).toString(), QString("(2)"));
    QCOMPARE(item->data(UnreadEntryRole::SortKey).toString(), "1" + kTime);
    QCOMPARE(item->data(UnreadEntryRole::Jid).toString(), jid);
    QCOMPARE(item->data(UnreadEntryRole::Time).toString(), kTime);
    QCOMPARE(item->data(UnreadEntryRole::SquareAvatar).toBool(), square);
    QCOMPARE(item->data(UnreadEntryRole::MessageType).toInt(), storedType);
    QCOMPARE(item->data(UnreadEntryRole::ServiceNumber).toBool(), service);
    QVERIFY(!item->data(Qt::DisplayRole).isValid());

    flushBus();
    const QList<QJsonObject> requests = vcardRequests();
    if (vcardVersion.isEmpty()) {
        QVERIFY(requests.isEmpty());
    } else {
        QCOMPARE(requests.size(), 1);
        const QJsonArray args = requests.first().value("args").toArray();
        QCOMPARE(args.at(0).toObject().value("value").toArray(), QJsonArray { jid });
        QCOMPARE(args.at(1).toObject().value("value").toArray(), QJsonArray { vcardVersion });
        QCOMPARE(args.at(2).toObject().value("value").toBool(), true);
    }

    // A second message refreshes the row: type 12 resets the stored type.
    m_box->setdata(jid, message(12, "2026-12-14 12:00:00"));
    QCOMPARE(m_box->visibleCount(), 1);
    QCOMPARE(item->data(UnreadEntryRole::MessageType).toInt(), 0);
    QCOMPARE(item->data(UnreadEntryRole::SortKey).toString(), QString("12026-12-14 12:00:00"));
    QCOMPARE(item->data(UnreadEntryRole::Name).toString(), name);
}

void TestUnreadBox::countText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text"); // empty: no row
    QTest::newRow("1") << 1 << "(1)";
    QTest::newRow("999") << 999 << "(999)";
    QTest::newRow("1000") << 1000 << "(999+)";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestUnreadBox::countText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    setCounts(QJsonObject { { "int", count } });
    m_box->setdata("u1", message(0));
    QStandardItem *item = rowOf("u1");
    QCOMPARE(item ? item->data(UnreadEntryRole::Count).toString() : QString(), text);
    if (item)
        QCOMPARE(item->data(UnreadEntryRole::SortKey).toString(), "1" + kTime);
    QCOMPARE(m_box->visibleCount(), text.isEmpty() ? 0 : 1);

    // A conversation whose messages were all read meanwhile loses its row
    // with its next message; the box, with nothing left, stays hidden.
    m_box->showSmallMsgBox(0, 0);
    setCounts(QJsonObject { { "int", 0 } });
    m_box->setdata("u1", message(0, "2026-12-14 12:00:00"));
    QVERIFY(!rowOf("u1"));
    QCOMPARE(m_box->visibleCount(), 0);
    QVERIFY(!m_box->isVisible());
}

void TestUnreadBox::tenRowsAndHeldBack()
{
    // p00, the oldest, is a service-number conversation.
    m_box->setdata(personId(0), message(38, timeOf(0), "Weather"));
    QVERIFY(rowOf(personId(0))->data(UnreadEntryRole::ServiceNumber).toBool());
    for (int number = 1; number <= 10; ++number)
        m_box->setdata(personId(number), message(0, timeOf(number)));
    QCOMPARE(m_box->visibleCount(), 10);
    QCOMPARE(model()->rowCount(), 10);
    QVERIFY(!rowOf(personId(0)));
    QCOMPARE(rowJids().last(), personId(10));

    // Reading a held-back conversation's messages changes nothing.
    const int queries = countQueries();
    m_box->removeMsgBySequenceAndUpdate(personId(0), QStringLiteral("7"));
    QCOMPARE(countQueries(), queries);
    QCOMPARE(m_box->visibleCount(), 10);

    // Opening a visible one refills the held-back one, built afresh: a
    // contact row with its current count, last.
    setCounts(countReply({ { personId(0), QJsonObject { { "int", 4 } } } }));
    flushBus();
    m_recorder->clear();
    m_box->slot_handleDataAfterOpenDialog(personId(5));
    QCOMPARE(model()->rowCount(), 10);
    QVERIFY(!rowOf(personId(5)));
    // Appended last, then sorted by its time: the oldest.
    QCOMPARE(rowJids().first(), personId(0));
    QStandardItem *refilled = rowOf(personId(0));
    QCOMPARE(refilled->data(UnreadEntryRole::Count).toString(), QString("(4)"));
    QCOMPARE(refilled->data(UnreadEntryRole::ServiceNumber).toBool(), false);
    QCOMPARE(refilled->data(UnreadEntryRole::Name).toString(), QString("Person 0"));
    QCOMPARE(refilled->data(UnreadEntryRole::Time).toString(), timeOf(0));
    flushBus();
    QCOMPARE(vcardRequests().size(), 1);

    // The oldest (p00) is row 0 and is held back by the next conversation;
    // a new message for it then makes a visible row again, holding back p01.
    m_box->setdata(personId(11), message(0, timeOf(11)));
    QVERIFY(!rowOf(personId(0)));
    m_box->slot_updateSmallMessageBox();
    m_box->setdata(personId(0), message(0, timeOf(12)));
    QVERIFY(rowOf(personId(0)));
    QVERIFY(!rowOf(personId(1)));
    QCOMPARE(m_box->visibleCount(), 10);

    // Opening p00 removes its row and its held-back copy: p01 comes back,
    // and the next opening has nothing left to refill.
    m_box->slot_handleDataAfterOpenDialog(personId(0));
    QVERIFY(!rowOf(personId(0)));
    QVERIFY(rowOf(personId(1)));
    QCOMPARE(model()->rowCount(), 10);
    m_box->slot_handleDataAfterOpenDialog(personId(2));
    QCOMPARE(model()->rowCount(), 9);
    QVERIFY(!rowOf(personId(0)));

    // A count of 0 removes the row; a positive one updates it.
    setCounts(countReply({ { personId(3), QJsonObject { { "int", 0 } } },
                           { personId(4), QJsonObject { { "int", 9 } } } }));
    m_box->removeMsgBySequenceAndUpdate(personId(3), QString());
    m_box->removeMsgBySequenceAndUpdate(personId(4), QString());
    QVERIFY(!rowOf(personId(3)));
    QCOMPARE(rowOf(personId(4))->data(UnreadEntryRole::Count).toString(), QString("(9)"));
    QCOMPARE(m_box->visibleCount(), 8);
}

void TestUnreadBox::heldBackTwiceKeepsOneCopy()
{
    for (int number = 0; number <= 10; ++number)
        m_box->setdata(personId(number), message(0, timeOf(number)));
    QVERIFY(!rowOf(personId(0)));
    // An older message for the held-back p00 gives it a row again (holding
    // back p01); sorted first, it is held back a second time by p11.
    m_box->setdata(personId(0), message(0, "2026-12-14 09:00:00"));
    m_box->slot_updateSmallMessageBox();
    QCOMPARE(rowJids().first(), personId(0));
    m_box->setdata(personId(11), message(0, timeOf(11)));
    QVERIFY(!rowOf(personId(0)));

    // One copy of p00 is kept, the newer: each opening refills one entry,
    // and p00 comes back once.
    m_box->slot_handleDataAfterOpenDialog(personId(5));
    QCOMPARE(rowOf(personId(0))->data(UnreadEntryRole::Time).toString(),
             QString("2026-12-14 09:00:00"));
    m_box->slot_handleDataAfterOpenDialog(personId(6));
    QVERIFY(rowOf(personId(1)));
    m_box->slot_handleDataAfterOpenDialog(personId(7));
    QCOMPARE(model()->rowCount(), 9);
}

void TestUnreadBox::contactRefreshLeavesServiceRows()
{
    m_box->setdata("u1", message(0));
    m_box->setdata("u2", message(38, kTime, "Weather"));
    QMap<QString, FriendData> contacts;
    FriendData alice(QStringLiteral("u1"));
    alice.card.nickName = QStringLiteral("Alicia");
    alice.card.photoPath = QStringLiteral("/new/a.png");
    FriendData service(QStringLiteral("u2"));
    service.card.nickName = QStringLiteral("Other");
    service.card.photoPath = QStringLiteral("/new/s.png");
    contacts.insert(alice.jid, alice);
    contacts.insert(service.jid, service);
    contacts.insert(QStringLiteral("nobody"), FriendData(QStringLiteral("nobody")));
    emit MainSignalSender::instance()->signal_friendInfo(contacts);

    QCOMPARE(rowOf("u1")->data(UnreadEntryRole::Name).toString(), QString("Alicia"));
    QCOMPARE(rowOf("u1")->data(UnreadEntryRole::Avatar).toString(), QString("/new/a.png"));
    QCOMPARE(rowOf("u2")->data(UnreadEntryRole::Name).toString(), boxText("service") + ":Weather");
    QCOMPARE(rowOf("u2")->data(UnreadEntryRole::Avatar).toString(),
             QString("Resources/images/FriendDetail/ic_portrait_public.png"));
    QCOMPARE(m_box->visibleCount(), 2);

    emit MainSignalSender::instance()->signal_UpdateFrdHead("u2", "/newer/s.png");
    QCOMPARE(rowOf("u2")->data(UnreadEntryRole::Avatar).toString(), QString("/newer/s.png"));
    m_box->updateServiceNumInfo("u1", "/svc.png", "News");
    QCOMPARE(rowOf("u1")->data(UnreadEntryRole::Name).toString(),
             boxText("service") + QChar(0xFF1A) + "News");
    QVERIFY(rowOf("u1")->data(UnreadEntryRole::ServiceNumber).toBool());
    m_box->setdata("room2", message(0));
    m_box->updateGroupName("room2", "Renamed");
    QCOMPARE(rowOf("room2")->data(UnreadEntryRole::Name).toString(),
             boxText("muc") + QChar(0xFF1A) + "Renamed");
}

void TestUnreadBox::toolTipShowsNameAsTyped()
{
    m_box->setdata("u3", message(0));
    m_box->showSmallMsgBox(0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    QStandardItem *item = rowOf("u3");
    QTRY_VERIFY(!item->toolTip().isEmpty());
    QTextDocument shown;
    shown.setHtml(item->toolTip());
    QCOMPARE(shown.toPlainText(), QString("<b>Bold</b> & co"));
}

void TestUnreadBox::burstSortsOnce()
{
    int sorts = 0;
    QMetaObject::Connection counting = connect(model(), &QAbstractItemModel::layoutChanged,
                                               this, [&sorts] { ++sorts; });
    for (int round = 0; round < 10; ++round) {
        for (int number = 0; number < 5; ++number)
            m_box->setdata(personId(number), message(0, timeOf(round * 5 + number)));
    }
    QCOMPARE(sorts, 0);
    QTRY_COMPARE(sorts, 1);
    disconnect(counting);
    QCOMPARE(rowJids(), QStringList({ personId(0), personId(1), personId(2), personId(3),
                                      personId(4) }));
}

void TestUnreadBox::windowHeight_data()
{
    QTest::addColumn<int>("conversations");
    QTest::addColumn<int>("rows");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("ten") << 10 << 10;
    QTest::newRow("eleven") << 11 << 10;
}

void TestUnreadBox::windowHeight()
{
    QFETCH(int, conversations);
    QFETCH(int, rows);
    for (int number = 0; number < conversations; ++number)
        m_box->setdata(personId(number), message(0, timeOf(number)));
    m_box->showSmallMsgBox(3, 4);
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    const int expected = CommonFun::scaleByDpi(30) * rows + CommonFun::scaleByDpi(10)
                         + CommonFun::scaleByDpi(125);
    if (CommonFun::getDpiScale() == 1.0)
        QCOMPARE(expected, 135 + 30 * rows);
    QCOMPARE(m_box->height(), expected);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_COMPARE(m_box->geometry().bottom(), available.bottom());
    QCOMPARE(m_box->geometry().x(), available.x() + available.width() - CommonFun::scaleByDpi(274));

    // More rows while shown: the box grows upwards, its bottom staying put.
    if (rows < 10) {
        m_box->setdata(QStringLiteral("u1"), message(0));
        m_box->slot_updateSmallMessageBox();
        QCOMPARE(m_box->height(), expected + CommonFun::scaleByDpi(30));
        QTRY_COMPARE(m_box->geometry().bottom(), available.bottom());
    }
}

void TestUnreadBox::rowPainting()
{
    const QString red = QDir(TestSupport::makeCaseDir("painting")).filePath("red.png");
    QImage redImage(26, 26, QImage::Format_ARGB32);
    redImage.fill(Qt::red);
    QVERIFY(redImage.save(red));

    QStandardItemModel rows;
    for (bool square : { false, true }) {
        auto *item = new QStandardItem;
        item->setData(QStringLiteral("Name"), UnreadEntryRole::Name);
        item->setData(red, UnreadEntryRole::Avatar);
        item->setData(QStringLiteral("(1)"), UnreadEntryRole::Count);
        item->setData(square, UnreadEntryRole::SquareAvatar);
        rows.appendRow(item);
    }
    RequestListDelegate delegate;
    const int rowHeight = CommonFun::scaleByDpi(30);
    auto paintRow = [&](int row, QStyle::State state) {
        QImage image(CommonFun::scaleByDpi(280), rowHeight, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, image.width(), rowHeight);
        option.state = state;
        delegate.paint(&painter, option, rows.index(row, 0));
        return image;
    };
    const QPoint background(CommonFun::scaleByDpi(4), rowHeight / 2);
    QCOMPARE(paintRow(0, QStyle::State_MouseOver | QStyle::State_Selected).pixelColor(background),
             QColor("#c8c8c8"));
    QCOMPARE(paintRow(0, QStyle::State_Selected).pixelColor(background), QColor("#bee0a0"));

    const QRect avatar = CommonFun::scaleRectByDpi(QRect(10, 2, 26, 26));
    const QPoint corner = avatar.topLeft() + QPoint(1, 1);
    const QImage round = paintRow(0, QStyle::State_None);
    QCOMPARE(round.pixelColor(avatar.center()), QColor(Qt::red));
    QCOMPARE(round.pixelColor(corner), QColor(Qt::white));
    const QImage square = paintRow(1, QStyle::State_None);
    QCOMPARE(square.pixelColor(corner), QColor(Qt::red));

    // A missing picture falls back to the default head, still clipped round.
    rows.item(0)->setData(QStringLiteral("/no/such.png"), UnreadEntryRole::Avatar);
    const QImage fallback = paintRow(0, QStyle::State_None);
    QVERIFY(fallback.pixelColor(avatar.center()) != QColor(Qt::white));
    QCOMPARE(fallback.pixelColor(corner), QColor(Qt::white));

    // "(999+)" in a row as wide as the box's list (274 less its margins of
    // 3) ends inside the row: nothing of it is cut at the edge.
    rows.item(0)->setData(QStringLiteral("(999+)"), UnreadEntryRole::Count);
    QImage full(CommonFun::scaleByDpi(268), rowHeight, QImage::Format_ARGB32);
    full.fill(Qt::white);
    QPainter fullPainter(&full);
    QStyleOptionViewItem fullOption;
    fullOption.rect = full.rect();
    delegate.paint(&fullPainter, fullOption, rows.index(0, 0));
    fullPainter.end();
    int inkLeft = full.width();
    int inkRight = -1;
    for (int x = CommonFun::scaleByDpi(200); x < full.width(); ++x) {
        for (int y = 0; y < full.height(); ++y) {
            if (full.pixelColor(x, y) != QColor(Qt::white)) {
                inkLeft = qMin(inkLeft, x);
                inkRight = x;
            }
        }
    }
    QFont countFont;
    countFont.setPixelSize(CommonFun::scaleByDpi(12));
    QVERIFY2(inkRight >= 0 && inkRight < full.width() - 1, qPrintable(QString::number(inkRight)));
    QVERIFY2(inkRight - inkLeft + 1
                 >= QFontMetrics(countFont).horizontalAdvance(QStringLiteral("(999+)")) * 3 / 4,
             qPrintable(QStringLiteral("%1..%2").arg(inkLeft).arg(inkRight)));
}

void TestUnreadBox::rowClickOpens_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("kind");
    QTest::newRow("contact") << "u1" << "contact";
    QTest::newRow("service number") << "u2" << "service";
}

void TestUnreadBox::rowClickOpens()
{
    QFETCH(QString, jid);
    QFETCH(QString, kind);
    m_box->setdata("u1", message(0, "2026-12-14 09:00:00"));
    m_box->setdata("u2", message(38, kTime, "Weather"));
    m_box->setdata("room1", message(0));
    m_box->showSmallMsgBox(0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    QSignalSpy aborted(m_box, &SmallMsgBox::signal_abortAllShake);

    auto *list = m_box->findChild<QListView *>(QStringLiteral("MsgList"));
    const QRect rect = list->visualRect(rowOf(jid)->index());
    QVERIFY(rect.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());

    QCOMPARE(m_mainWindow.opened, QList<QStringList>({ { jid, kind, "show" } }));
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(m_box->visibleCount(), 0);
    QCOMPARE(model()->rowCount(), 0);
    QVERIFY(!m_box->isVisible());
}

void TestUnreadBox::readAllOpensLastRow()
{
    m_box->setdata("room1", message(0, "2026-12-14 12:00:00"));
    m_box->setdata("u1", message(0, "2026-12-14 09:00:00"));
    m_box->showSmallMsgBox(0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    QCOMPARE(rowJids(), QStringList({ "u1", "room1" }));
    QSignalSpy aborted(m_box, &SmallMsgBox::signal_abortAllShake);
    QTest::mouseClick(m_box->findChild<QWidget *>("ReviewAll_btn")->findChild<QPushButton *>(),
                      Qt::LeftButton);
    QCOMPARE(m_mainWindow.opened, QList<QStringList>({ { "room1", "contact", "show" } }));
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(m_box->visibleCount(), 0);
    QVERIFY(!m_box->isVisible());

    // With no row, read all only hides.
    m_box->slot_openAllMsgsDialogs();
    QCOMPARE(m_mainWindow.opened.size(), 1);
    QCOMPARE(aborted.count(), 1);
}

void TestUnreadBox::closeOnlyHides()
{
    m_box->setdata("u1", message(0));
    m_box->setdata("room1", message(0));
    m_box->showSmallMsgBox(0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    QTest::mouseClick(m_box->findChild<CIconButtonEx *>("btnClose")->findChild<QPushButton *>(),
                      Qt::LeftButton);
    QTRY_VERIFY(!m_box->isVisible());
    QCOMPARE(m_box->visibleCount(), 2);
    m_box->showSmallMsgBox(0, 0);
    QVERIFY(m_box->isVisible());
    QCOMPARE(model()->rowCount(), 2);
    QVERIFY(m_mainWindow.opened.isEmpty());
}

void TestUnreadBox::emptyBoxNeverShows()
{
    m_box->showSmallMsgBox(500, 500);
    QVERIFY(!m_box->isVisible());

    // The last row read while shown hides the box.
    m_box->setdata("u1", message(0));
    m_box->showSmallMsgBox(0, 0);
    QVERIFY(m_box->isVisible());
    setCounts(QJsonObject { { "int", 0 } });
    m_box->removeMsgBySequenceAndUpdate("u1", QString());
    QVERIFY(!m_box->isVisible());
    QCOMPARE(m_box->visibleCount(), 0);
    m_box->showSmallMsgBox(0, 0);
    QVERIFY(!m_box->isVisible());
}

void TestUnreadBox::hidesAfterPointerLeft()
{
    m_box->setdata("u1", message(0));
    m_box->showSmallMsgBox(0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_box, &enter);
    QVERIFY(m_box->m_bMouseIn);
    QCoreApplication::sendEvent(m_box, &leave);
    QVERIFY(!m_box->m_bMouseIn);
    QVERIFY(m_box->m_pHideTimer->isActive());
    // Coming back stops the timer; leaving again hides the box a second later.
    QCoreApplication::sendEvent(m_box, &enter);
    QVERIFY(!m_box->m_pHideTimer->isActive());
    QCoreApplication::sendEvent(m_box, &leave);
    QTRY_VERIFY_WITH_TIMEOUT(!m_box->isVisible(), 5000);
    QVERIFY(!m_box->m_pHideTimer->isActive());
    QCOMPARE(m_box->visibleCount(), 1);
}

TOVANE_TEST_MAIN(TestUnreadBox, QApplication)
#include "tst_unread_box.moc"
