// The emoticons as the chat plug-ins reach them through the main window: the
// picker placed at a point and toggled, the add-to-group dialog and its
// missing-picture notice, pictures for the cloud set and other devices'
// changes handed to the manager by the cloud page's state, the built-in sets
// loaded after login and the user's emoji packs mapped when connected.
#include "busrecorder.h"
#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "emojipack/emojiplatformdatabaseinterface.h"
#include "geometry/pickerplacement.h"
#include "mainwindowtestkit.h"
#include "modalanswerer.h"
#include "panel/addemoselectwidget.h"
#include "panel/cimageselect.h"
#include "records/account/cloudemotiondata.h"
#include "records/account/emojipacketdetail.h"
#include "testenvironment.h"
#include "testmain.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

using namespace MainWindowTestKit;

namespace {

bool pickerVisible()
{
    QDataStream in(askMain(4812));
    bool visible = false;
    in >> visible;
    return visible;
}

void openPicker(const QString &owner, const QPoint &at, int mode, bool partsShown,
                bool keepOnScreen)
{
    postFromStandin(4806, payload(owner, at, qint32(mode), partsShown, keepOnScreen));
}

// Another device's change of the cloud set, as the messaging core posts it.
void postCloudChange(int type, const QStringList &requestIds)
{
    auto *records = new QList<CloudEmotionData>;
    for (const QString &id : requestIds) {
        CloudEmotionData record;
        record.requestId = id;
        records->append(record);
    }
    postFromStandin(5016, payload(qint32(type), qint64(quintptr(records)), QString()));
}

QList<QStringList> deletedIds(const QSignalSpy &spy)
{
    QList<QStringList> ids;
    for (const QList<QVariant> &arguments : spy)
        ids.append(arguments.at(0).toStringList());
    return ids;
}

constexpr int kCloudDeleted = 2;

} // namespace

class TestMainWindowEmoticon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void cloudBeforeThePicker();
    void pickerOpens_data();
    void pickerOpens();
    void sameKindTwiceHides();
    void chatPanelButtonOpensThePicker();
    void addDialogReportsAMissingPicture();
    void cloudPictures_data();
    void cloudPictures();
    void otherDevicesChanges();
    void loginLoadsTheBuiltInSets();
    void addedPacksMapped();
    void promotionAnswerReachesThePicker();

private:
    MainWindowBed m_bed;
};

void TestMainWindowEmoticon::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("emoticon")));
    // The emoji-pack store lives in the signed-in user's folder.
    UserSettingData::instance()->strUserDir = m_bed.settings.strUserDir;
    // The service's promotion answer came before any picker was asked for.
    window()->slot_getCloudPromotionEnableFinished(true, 0, true, QStringLiteral("prom1"),
                                                   QString());
}

void TestMainWindowEmoticon::init()
{
    // Each case opens the picker afresh.
    if (pickerVisible())
        CImageSelect::instance()->hidePanel();
}

void TestMainWindowEmoticon::cleanupTestCase()
{
    m_bed.stop();
}

void TestMainWindowEmoticon::cloudBeforeThePicker()
{
    // No picker yet: nothing can be loading, so pictures go to the manager,
    // while another device's change has no page to go to.
    CEmoticonManager *manager = CEmoticonManager::instance();
    QSignalSpy menuEnabled(manager, &CEmoticonManager::signal_isCloudTableMenuEnable);
    QSignalSpy deleted(manager, &CEmoticonManager::signal_deleteCloudEmotionFinished);
    ModalAnswerer answerer;
    manager->setCloudPageState(CEmoticonManager::CloudPageLoading);
    postFromStandin(5015, payload(QStringList { QStringLiteral("/nonexistent/a.png") }));
    QVERIFY(!menuEnabled.isEmpty());
    QCOMPARE(menuEnabled.first().at(0).toBool(), false);
    QVERIFY(!answerer.showed(CMainWindowNew::tr("loadingCloudImg")));

    manager->setCloudPageState(CEmoticonManager::CloudPageLoaded);
    postCloudChange(kCloudDeleted, { QStringLiteral("r0") });
    QVERIFY(deleted.isEmpty());
    manager->setCloudPageState(CEmoticonManager::CloudPageNotLoaded);
    QVERIFY(!pickerVisible());
}

void TestMainWindowEmoticon::pickerOpens_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("partsShown");
    QTest::addColumn<bool>("keepOnScreen");
    QTest::addColumn<bool>("promotionShown");

    QTest::newRow("above the point") << QPoint(300, 700) << 0 << true << false << true;
    QTest::newRow("below a point near the top") << QPoint(300, 40) << 0 << true << false << true;
    QTest::newRow("kept inside the right edge") << QPoint(1900, 700) << 1 << true << true << true;
    QTest::newRow("past the right edge when not kept")
        << QPoint(1900, 700) << 1 << true << false << true;
    QTest::newRow("custom entry hidden") << QPoint(500, 600) << 0 << false << false << true;
    QTest::newRow("group chat kind") << QPoint(500, 600) << 2 << false << true << false;
}

void TestMainWindowEmoticon::pickerOpens()
{
    QFETCH(QPoint, at);
    QFETCH(int, mode);
    QFETCH(bool, partsShown);
    QFETCH(bool, keepOnScreen);
    QFETCH(bool, promotionShown);

    QCursor::setPos(at);
    const QString owner = QStringLiteral("chat-%1@tovane").arg(mode);
    openPicker(owner, at, mode, partsShown, keepOnScreen);
    CImageSelect *picker = CImageSelect::instance();
    QVERIFY(picker->isVisible());
    QVERIFY(pickerVisible());
    QCOMPARE(picker->jid(), owner);
    QCOMPARE(picker->panelKind(), mode);

    QScreen *screen = QGuiApplication::screenAt(at);
    QVERIFY(screen);
    const QPoint expected
        = PickerPlacement::place(at, picker->size(), screen->availableGeometry(), keepOnScreen);
    QCOMPARE(picker->pos(), expected);
    // The lower-left corner is the point unless the top would leave the screen.
    if (at.y() >= picker->height())
        QCOMPARE(picker->geometry().bottom() + 1, at.y());
    else
        QCOMPARE(picker->y(), at.y());
    if (keepOnScreen)
        QVERIFY(picker->geometry().right() < screen->availableGeometry().right() + 1);
    else
        QCOMPARE(picker->x(), at.x());

    QCOMPARE(picker->findChild<QWidget *>(QStringLiteral("btnDefine"))->isVisibleTo(picker),
             partsShown);
    // The promotion state the window held reached the picker when it was made.
    QCOMPARE(picker->findChild<QWidget *>(QStringLiteral("btnPromotion"))->isVisibleTo(picker),
             promotionShown);

    picker->hidePanel();
    QVERIFY(!pickerVisible());
}

void TestMainWindowEmoticon::sameKindTwiceHides()
{
    const QPoint at(400, 700);
    openPicker(QStringLiteral("a@tovane"), at, 3, true, true);
    QVERIFY(pickerVisible());
    openPicker(QStringLiteral("a@tovane"), at, 3, true, true);
    QVERIFY(!pickerVisible());
    QVERIFY(!CImageSelect::instance()->isVisible());
    openPicker(QStringLiteral("a@tovane"), at, 3, true, true);
    QVERIFY(pickerVisible());
    CImageSelect::instance()->hidePanel();
}

void TestMainWindowEmoticon::chatPanelButtonOpensThePicker()
{
    // As a user opens it: the chat panel's emoticon button, the picker just
    // above it, its custom entry shown.
    CommonFun::setConnected(true);
    window()->show();
    window()->slot_buttonClicked(0);
    auto *button = window()->findChild<QPushButton *>(QStringLiteral("emoticonButton"));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    CImageSelect *picker = CImageSelect::instance();
    QTRY_VERIFY(picker->isVisible());
    QCOMPARE(picker->geometry().bottomLeft() + QPoint(0, 1), button->mapToGlobal(QPoint(0, 0)));
    QVERIFY(picker->findChild<QWidget *>(QStringLiteral("btnDefine"))->isVisible());
    QVERIFY(pickerVisible());
    // A picture of the screen for a look at it.
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    const QString shot = TestSupport::makeCaseDir(QStringLiteral("picker-from-chat-panel"))
                         + QStringLiteral("/screen.png");
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shot));
    qInfo("the picker over the chat panel: %s", qPrintable(shot));
    picker->hidePanel();
    window()->hide();
}

void TestMainWindowEmoticon::addDialogReportsAMissingPicture()
{
    const QString missing = TestSupport::makeCaseDir(QStringLiteral("add-dialog"))
                            + QStringLiteral("/gone.png");
    postFromStandin(4809, payload(QStringList { missing }));
    const auto dialogs = [] {
        QList<AddEmoSelectWidget *> found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<AddEmoSelectWidget *>(top))
                found.append(dialog);
        }
        return found;
    };
    QCOMPARE(dialogs().size(), 1);
    AddEmoSelectWidget *dialog = dialogs().first();
    QVERIFY(dialog->isVisible());
    // Centred on the screen under the cursor.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    QVERIFY(screen);
    QVERIFY(qAbs(dialog->frameGeometry().center().x() - screen->geometry().center().x()) <= 1);
    // Its group list is the manager's, the default group first.
    QVERIFY(!dialog->comboItems().isEmpty());

    // The picture went before the user chose a group: the dialog closes and
    // the window tells why.
    ModalAnswerer answerer;
    QMetaObject::invokeMethod(dialog, "slot_addEmoToGroup");
    QVERIFY(!dialog->isVisible());
    QCOMPARE(answerer.seen(), 1);
    QVERIFY(answerer.showed(CMainWindowNew::tr("noexistpicture")));

    // A second request reuses the dialog.
    postFromStandin(4809, payload(QStringList { missing }));
    QCOMPARE(dialogs().size(), 1);
    QVERIFY(dialog->isVisible());
    dialog->close();

    // A request without pictures opens nothing.
    postFromStandin(4809, payload(QStringList()));
    QVERIFY(!dialog->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindowEmoticon::cloudPictures_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("handedOver");

    QTest::newRow("cloud page not loaded") << int(CEmoticonManager::CloudPageNotLoaded) << true;
    QTest::newRow("cloud page loading") << int(CEmoticonManager::CloudPageLoading) << false;
    QTest::newRow("cloud page loaded") << int(CEmoticonManager::CloudPageLoaded) << true;
}

void TestMainWindowEmoticon::cloudPictures()
{
    QFETCH(int, state);
    QFETCH(bool, handedOver);

    CImageSelect::instance(); // made by the first picker request
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->setCloudPageState(CEmoticonManager::CloudPageState(state));
    QSignalSpy menuEnabled(manager, &CEmoticonManager::signal_isCloudTableMenuEnable);
    ModalAnswerer answerer;
    postFromStandin(5015, payload(QStringList { QStringLiteral("/nonexistent/b.png") }));
    QCOMPARE(!menuEnabled.isEmpty(), handedOver);
    QCOMPARE(answerer.showed(CMainWindowNew::tr("loadingCloudImg")), !handedOver);
    QVERIFY(!manager->isUploadingCloud());
    manager->setCloudPageState(CEmoticonManager::CloudPageNotLoaded);
}

void TestMainWindowEmoticon::otherDevicesChanges()
{
    // Dropped before the cloud page began to load, held while it loads,
    // applied in order once it has loaded.
    CEmoticonManager *manager = CEmoticonManager::instance();
    QSignalSpy deleted(manager, &CEmoticonManager::signal_deleteCloudEmotionFinished);
    manager->setCloudPageState(CEmoticonManager::CloudPageNotLoaded);
    postCloudChange(kCloudDeleted, { QStringLiteral("r1") });
    manager->setCloudPageState(CEmoticonManager::CloudPageLoading);
    postCloudChange(kCloudDeleted, { QStringLiteral("r2") });
    QVERIFY(deleted.isEmpty());
    manager->setCloudPageState(CEmoticonManager::CloudPageLoaded);
    postCloudChange(kCloudDeleted, { QStringLiteral("r3"), QStringLiteral("r4") });
    QCOMPARE(deletedIds(deleted),
             (QList<QStringList> { { QStringLiteral("r2") },
                                   { QStringLiteral("r3"), QStringLiteral("r4") } }));
    manager->setCloudPageState(CEmoticonManager::CloudPageNotLoaded);
}

void TestMainWindowEmoticon::loginLoadsTheBuiltInSets()
{
    QVERIFY(m_bed.context.getEmoticonCodeList().isEmpty());
    postFromStandin(4177, payload(qint32(1)));
    // The loader publishes the built-in sets from its own thread.
    // The six sets are in once the emoji set, the last, brought its codes.
    QTRY_VERIFY_WITH_TIMEOUT(!m_bed.context.getEmojiCodeMap().isEmpty(), 20000);
    QCOMPARE(m_bed.context.getEmoticonList().size(), 6);
    QVERIFY(!m_bed.context.getEmoticonCodeList().isEmpty());
}

void TestMainWindowEmoticon::addedPacksMapped()
{
    EmojiPlatformDatabaseInterface store;
    QCOMPARE(store.initialize(), 0);
    const auto pack = [](const QString &id, const QStringList &emojiIds, int status) {
        EmojiPacketDetail packet;
        packet.packetId = id;
        packet.name = id;
        packet.status = status;
        for (const QString &emojiId : emojiIds) {
            EmojiDetail emoji;
            emoji.packetId = id;
            emoji.emojiId = emojiId;
            emoji.index = packet.emojis.size();
            packet.emojis.append(emoji);
        }
        return packet;
    };
    const QList<EmojiPacketDetail> packets {
        pack(QStringLiteral("p1"), { QStringLiteral("e1"), QStringLiteral("e2") }, 1),
        pack(QStringLiteral("p2"), { QStringLiteral("e3") }, 1),
        pack(QStringLiteral("p3"), { QStringLiteral("e4") }, 0), // not added by the user
    };
    for (const EmojiPacketDetail &packet : packets) {
        QCOMPARE(store.addEmojiPacket(packet), 0);
        QCOMPARE(store.addEmojisInPacket(packet), 0);
    }
    window()->slot_IsConnected(true);
    const QMap<QString, QStringList> expected {
        { QStringLiteral("p1"), { QStringLiteral("e1"), QStringLiteral("e2") } },
        { QStringLiteral("p2"), { QStringLiteral("e3") } },
    };
    QCOMPARE(m_bed.context.getGroupListMap(), expected);
}

void TestMainWindowEmoticon::promotionAnswerReachesThePicker()
{
    CImageSelect *picker = CImageSelect::instance();
    window()->showEmoticonPicker(QStringLiteral("chat@tovane.test"), QPoint(300, 500), 0, true,
                                 true);
    window()->slot_getCloudPromotionEnableFinished(true, 0, false, QStringLiteral("prom2"),
                                                   QString());
    QVERIFY(!picker->isPromotionEnabled());
    QCOMPARE(picker->promotionIconId(), QStringLiteral("prom2"));
    // A failed answer hands the picker the state kept before.
    window()->slot_getCloudPromotionEnableFinished(false, 500, true, QStringLiteral("prom3"),
                                                   QString());
    QVERIFY(!picker->isPromotionEnabled());
    QCOMPARE(picker->promotionIconId(), QStringLiteral("prom2"));
    window()->slot_getCloudPromotionEnableFinished(true, 0, true, QStringLiteral("prom1"),
                                                   QString());
    QVERIFY(picker->isPromotionEnabled());
    QCOMPARE(picker->promotionIconId(), QStringLiteral("prom1"));
    picker->hidePanel();
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowEmoticon, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_emoticon.moc"
