/*
 * Drives the emoticon picker panel through a test rig and checks which page, buttons and rows it
 * shows and which events it sends to the plugins. initTestCase() starts the rig, loads two
 * plugins, sets a recorder on them and publishes four small sets; init() then empties the record
 * before each test. The panel is shared and keeps its page, kind and filled grids from one test to
 * the next, so many tests begin with showFresh(), which leaves it visible with nothing recorded.
 * Picks are made by calling slot_selectEmoticon() directly, and the resulting events are read back
 * with received().
 */
#include "busrecorder.h"
#include "ciconbuttonex.h"
#include "cpushbttonwithmenu.h"
#include "emojipack/emojiplatformdatabaseinterface.h"
#include "modalanswerer.h"
#include "panel/cimageselect.h"
#include "panel/cimagetable.h"
#include "pickertestrig.h"
#include "iplugin.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "settings/usersettingdata.h"
#include "standinbed.h"
#include "testmain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace PickerTest;

namespace {

const QString kPanelChat = QStringLiteral("room1@muc.tovane.test");

int page()
{
    return child<QStackedWidget>("stackedWidget")->currentIndex();
}

// Makes records that differ only by index: tag "d" and count 3 give /nowhere/d/0.png to
// /nowhere/d/2.png with /:d0 to /:d2. Nothing here creates these files; the records serve for
// counting rows.
QList<GIFEMOTICON> setRecords(const QString &tag, int count)
{
    QList<GIFEMOTICON> records;
    for (int i = 0; i < count; ++i)
        records.append(record(QStringLiteral("/nowhere/%1/%2.png").arg(tag).arg(i),
                              QStringLiteral("/:%1%2").arg(tag).arg(i)));
    return records;
}

int rowsOf(const char *grid)
{
    return child<CImageTable>(grid)->itemModel()->rowCount();
}

// The values of the recorded events of `code` that TalkPanel received.
QList<QVariantList> received(BusRecorder *recorder, int code)
{
    QList<QVariantList> found;
    for (const QJsonObject &event : recorder->eventsFor(QStringLiteral("TalkPanel"))) {
        if (event.value("code").toInt() != code)
            continue;
        // Each argument is an object of which only "value" is kept. Numbers may come out of JSON
        // in a wider type than int; QVariant converts between numeric types when comparing, so
        // they still match { true, 0 }.
        QVariantList values;
        for (const QJsonValue &arg : event.value("args").toArray())
            values.append(arg.toObject().value("value").toVariant());
        found.append(values);
    }
    return found;
}

// Delivers the events posted on the bus so far.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QList<FakeRequest> usageReports(FakeService &service)
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : service.requests()) {
        if (request.path == QLatin1String("/monitor-web/log/submitLog.do"))
            found.append(request);
    }
    return found;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters here: form() looks
// at the panel before a test has shown it, and setsFillOnce() counts on no earlier test having
// clicked btnDefault, since only the first return to the default set fills its grid again.
class TestEmoticonPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void form();
    void showPanel();
    void newKindGoesBackToTheDefaultSet();
    void reducedKinds_data();
    void reducedKinds();
    void deactivationHides();
    void setsFillOnce();
    void selection_data();
    void selection();
    void packEmoticonReportsItsUse();
    void selectionWhileHidden();
    void cloudAddCellOffline();
    void setBarArrows();
    void chatStandinAsksForThePicker();

private:
    void showFresh(int kind = 0);

    Rig m_rig;
    BusRecorder *m_recorder = nullptr;
    QString m_dir;
};

void TestEmoticonPanel::initTestCase()
{
    QString error;
    QVERIFY2(m_rig.start(&error), qPrintable(error));
    m_dir = TestSupport::makeCaseDir(QStringLiteral("panel"));
    UserSettingData::instance()->strUserDir = m_dir + QStringLiteral("/user");
    QDir().mkpath(UserSettingData::instance()->strUserDir);

    StandinBed::makePluginsDir(QStringLiteral("panel"),
                               StandinBed::coreFiles()
                                   + QStringList { QStringLiteral("TalkPanel.dll"),
                                                   QStringLiteral("HelpDesk.dll") });
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("HelpDesk.dll"));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();

    // The sets are stored under their translated names, so later lookups pass the same keys
    // through tr(). This comes before the first use of panel() here, because the default grid
    // takes its rows at construction and setsFillOnce() expects these three.
    publishGroup(QObject::tr("lumexemotion"), setRecords("d", 3));
    publishGroup(QObject::tr("pelemojiemotion"), setRecords("p", 2));
    publishGroup(QObject::tr("dragonballemotion"), setRecords("b", 2));
    publishGroup(QObject::tr("mavroemotion"), setRecords("m", 2));
}

void TestEmoticonPanel::init()
{
    // The order matters: events still posted by the previous test must be delivered first, or they
    // would arrive after the clearing and count for the next test.
    settle();
    m_recorder->clear();
}

void TestEmoticonPanel::cleanupTestCase()
{
    // The service's thread ends with nothing half done.
    const auto settled = [this] {
        // A request is done once it has a status, was dropped or was given up by its client. With
        // no requests the answer is true, as all_of() holds for an empty list.
        const QList<FakeRequest> requests = m_rig.service().requests();
        return std::all_of(requests.cbegin(), requests.cend(), [](const FakeRequest &request) {
            return request.status != 0 || request.dropped || request.clientAborted;
        });
    };
    WAIT_VERIFY(settled());
    settle();
    // The report's client goes once its reply is in.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_recorder;
    StandinBed::reset();
}

// Leaves the panel visible for the given kind with an empty record. showPanel() can also hide a
// visible panel, as the showPanel() test checks, so the panel is hidden first and shown a second
// time should the first call have left it hidden.
void TestEmoticonPanel::showFresh(int kind)
{
    if (panel()->isVisible())
        panel()->hidePanel();
    panel()->showPanel(kPanelChat, kind);
    if (!panel()->isVisible())
        panel()->showPanel(kPanelChat, kind);
    // On failure this returns from the helper only: the calling test is marked as failed but runs
    // on.
    QVERIFY(panel()->isVisible());
    settle();
    m_recorder->clear();
}

void TestEmoticonPanel::form()
{
    for (const char *name :
         { "widget", "stackedWidget", "bottomWidget", "btnPrevious", "scrollArea", "btnNext",
           "defaultTable", "defineTable", "classicTable", "lionTable", "lnArriveTable",
           "peloraEmojiTable", "cloudImageTable", "promotionImageTable",
           "addedEmotionPackageTable", "cloudstackedWidget", "Loadlabel", "loadTipLab",
           "promotionStackedWidget", "customAddedEmotionStackedWidget", "packCover", "infoLabel",
           "progressBar", "retryButton", "groupWidget", "groupWrapWidget", "pageUpBtn",
           "pageDownBtn", "Set_Emo", "selfDefineStackWidget", "addButton", "loadBtn" })
        QVERIFY2(child(name), name);
    QCOMPARE(page(), 0);
    QCOMPARE(panel()->size(), QSize(445, 306));
    QCOMPARE(panel()->minimumSize(), panel()->maximumSize());
    // isVisibleTo() asks whether the button would show once the panel does. isVisible() is false
    // for all children of a hidden panel and would prove nothing here.
    QVERIFY(!child("btnClassic")->isVisibleTo(panel()));
    QVERIFY(!child("btnMavro")->isVisibleTo(panel()));
    QVERIFY(!child("btnLion")->isVisibleTo(panel()));
    QVERIFY(!child("btnLnArrive")->isVisibleTo(panel()));
    QVERIFY(!child("btnPromotion")->isVisibleTo(panel()));

    QStringList barOrder;
    auto *bar = child<QHBoxLayout>("emotionMenuLayout");
    for (int i = 0; i < bar->count(); ++i)
        barOrder.append(bar->itemAt(i)->widget()->objectName());
    QCOMPARE(barOrder, (QStringList { "addPackButton", "btnDefault", "btnPelEmoji", "btnClassic",
                                      "btnMavro", "btnPromotion", "btnLnArrive", "btnDefine",
                                      "btnCloud", "btnLion" }));
    // This list has an order of its own: btnPelEmoji is third in the bar but fifth here, and
    // btnLnArrive and btnLion are in the bar only.
    QStringList setButtons;
    for (QWidget *button : panel()->setButtons())
        setButtons.append(button->objectName());
    QCOMPARE(setButtons, (QStringList { "addPackButton", "btnDefault", "btnClassic", "btnMavro",
                                        "btnPelEmoji", "btnCloud", "btnPromotion", "btnDefine" }));
    QCOMPARE(panel()->checkedButton(), child<QAbstractButton>("btnDefault"));
}

// Calls with the same chat and kind switch the panel on and off in turn, each sending 4813 with
// the new visibility and the kind.
void TestEmoticonPanel::showPanel()
{
    QCOMPARE(panel()->panelKind(), 0);
    panel()->hidePanel();
    const QList<QVariantList> expected = { { true, 0 }, { false, 0 }, { true, 0 } };
    for (int call = 0; call < expected.size(); ++call) {
        panel()->showPanel(kPanelChat, 0);
        QCOMPARE(panel()->isVisible(), expected.at(call).first().toBool());
        settle();
        // The whole record is compared after each call: after the second, mid(0, 2) gives { true,
        // 0 } and { false, 0 }, so a repeated or extra event fails too.
        QCOMPARE(received(m_recorder, 4813), expected.mid(0, call + 1));
    }
    QCOMPARE(panel()->jid(), kPanelChat);
    // HelpDesk is loaded: it hears the same.
    QCOMPARE(m_recorder->eventsFor(QStringLiteral("HelpDesk")).size(), 3);
}

void TestEmoticonPanel::newKindGoesBackToTheDefaultSet()
{
    showFresh(0);
    QVERIFY(EmoticonTestKit::clickControl(panel(), "btnPelEmoji"));
    QCOMPARE(page(), 6);
    const QString group = panel()->currentGroup();
    QCOMPARE(group, QObject::tr("pelemojiemotion"));

    panel()->showPanel(kPanelChat, 1);
    QVERIFY(panel()->isVisible());
    QCOMPARE(page(), 0);
    QCOMPARE(panel()->currentGroup(), group);
    for (QWidget *widget : panel()->setButtons()) {
        auto *button = static_cast<QAbstractButton *>(widget);
        QCOMPARE(button->isChecked(), button == child<QAbstractButton>("btnDefault"));
    }
    settle();
    QCOMPARE(received(m_recorder, 4813).last(), (QVariantList { true, 1 }));
    // Back to kind 0, which the next test needs: its first row asks for kind 2 without hiding the
    // panel, and the panel stays open because the kind changes.
    panel()->showPanel(kPanelChat, 0);
}

void TestEmoticonPanel::reducedKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("pelEmoji");
    QTest::newRow("2") << 2 << true;
    QTest::newRow("3") << 3 << true;
    QTest::newRow("4") << 4 << false;
    QTest::newRow("5") << 5 << false;
}

void TestEmoticonPanel::reducedKinds()
{
    QFETCH(int, kind);
    QFETCH(bool, pelEmoji);
    panel()->showPanel(kPanelChat, kind);
    QVERIFY(panel()->isVisible());
    for (QWidget *widget : { child("Set_Emo"), child("btnDefine"), child("btnCloud"),
                             child("btnPromotion"), static_cast<QWidget *>(panel()->addPackButton()) })
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    QCOMPARE(child("btnPelEmoji")->isVisible(), pelEmoji);
    QVERIFY(child("btnDefault")->isVisible());

    // The controls come back with kind 0. btnPromotion is not in the list below: form() finds it
    // hidden with kind 0 as well.
    panel()->showPanel(kPanelChat, 0);
    for (const char *name : { "btnDefine", "btnCloud", "btnPelEmoji" })
        QVERIFY2(child(name)->isVisible(), name);
    QVERIFY(panel()->addPackButton()->isVisible());
}

void TestEmoticonPanel::deactivationHides()
{
    showFresh(0);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(panel(), &deactivate);
    QVERIFY(panel()->isVisible()); // the hide timer runs first
    QTRY_VERIFY(!panel()->isVisible());
    settle();
    QCOMPARE(received(m_recorder, 4813).last(), (QVariantList { false, 0 }));
}

// The numbers of records tell which publication a grid was filled from. The default set has 3 rows
// from construction, 4 after the first return, and still 4 after 6 are published. The set behind
// btnPelEmoji has 2, and still 2 after 5 are published.
void TestEmoticonPanel::setsFillOnce()
{
    showFresh(0);
    // The default grid was filled at construction with three.
    QCOMPARE(rowsOf("defaultTable"), 3);
    publishGroup(QObject::tr("lumexemotion"), setRecords("d", 4));
    publishGroup(QObject::tr("pelemojiemotion"), setRecords("p", 2));

    QVERIFY(EmoticonTestKit::clickControl(panel(), "btnPelEmoji"));
    QCOMPARE(rowsOf("peloraEmojiTable"), 2);
    publishGroup(QObject::tr("pelemojiemotion"), setRecords("p", 5));

    // The first return to the default set fills it again.
    QVERIFY(EmoticonTestKit::clickControl(panel(), "btnDefault"));
    QCOMPARE(page(), 0);
    QCOMPARE(rowsOf("defaultTable"), 4);
    publishGroup(QObject::tr("lumexemotion"), setRecords("d", 6));

    QVERIFY(EmoticonTestKit::clickControl(panel(), "btnPelEmoji"));
    QCOMPARE(rowsOf("peloraEmojiTable"), 2);
    QVERIFY(EmoticonTestKit::clickControl(panel(), "btnDefault"));
    QCOMPARE(rowsOf("defaultTable"), 4);

    // The checked button again: nothing changes.
    QStandardItem *first = child<CImageTable>("defaultTable")->itemModel()->item(0);
    QVERIFY(EmoticonTestKit::clickControl(panel(), "btnDefault"));
    QCOMPARE(child<CImageTable>("defaultTable")->itemModel()->item(0), first);
    QVERIFY(child<QAbstractButton>("btnDefault")->isChecked());
    QCOMPARE(panel()->checkedButton(), child<QAbstractButton>("btnDefault"));
}

// The file column says what lies at the path handed over; code 0 stands for a refusal with a
// notice and no event. The built-in set sends 4807 even when the picture is missing, while the
// other groups have the file checked.
void TestEmoticonPanel::selection_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("file"); // "png", "empty", "misnamed", "missing"
    QTest::addColumn<int>("code"); // 0: nothing sent

    QTest::newRow("built-in: 4807, no file looked at") << "lumexemotion" << "missing" << 4807;
    QTest::newRow("custom: 4808") << "default" << "png" << 4808;
    QTest::newRow("custom group: 4808") << "A" << "png" << 4808;
    QTest::newRow("missing file") << "default" << "missing" << 0;
    QTest::newRow("empty file") << "default" << "empty" << 0;
    QTest::newRow("misnamed file") << "default" << "misnamed" << 0;
}

void TestEmoticonPanel::selection()
{
    QFETCH(QString, group);
    QFETCH(QString, file);
    QFETCH(int, code);

    QString path = m_dir + "/select/" + QTest::currentDataTag() + ".png";
    if (file == QLatin1String("png")) {
        writeSquare(path, 12);
    } else if (file == QLatin1String("empty")) {
        EmoticonTestKit::writeFile(path, QByteArray());
    } else if (file == QLatin1String("misnamed")) {
        path.replace(".png", ".jpg");
        writeSquare(path, 12); // PNG bytes under a JPEG name
    }
    showFresh(0);
    ModalAnswerer answers;
    // Only the built-in set goes by a translated name; "default" and "A" are passed as they stand.
    const QString selected = group == QLatin1String("lumexemotion") ? QObject::tr(group.toUtf8()) : group;
    panel()->slot_selectEmoticon(selected, "/:code", path);

    if (code == 0) {
        QVERIFY(answers.showed(QStringLiteral("cloudImgBeDeleted")));
        QVERIFY(panel()->isVisible());
        QCOMPARE(received(m_recorder, 4807).size() + received(m_recorder, 4808).size(), 0);
        return;
    }
    QCOMPARE(answers.seen(), 0);
    QVERIFY(!panel()->isVisible());
    QCOMPARE(received(m_recorder, code),
             (QList<QVariantList> { { kPanelChat, "/:code", path, 0 } }));
    QCOMPARE(received(m_recorder, code == 4807 ? 4808 : 4807).size(), 0);
    // No usage report for anything but a pack's emoticon.
    QCOMPARE(usageReports(m_rig.service()).size(), 0);
}

// A pick from a pack goes out as 4808 like a custom one and also sends a usage report to the
// service. The slot gets only ids and a path, so the names in the report have to come from the
// stored pack.
void TestEmoticonPanel::packEmoticonReportsItsUse()
{
    EmojiPlatformDatabaseInterface store;
    QCOMPARE(store.initialize(), 0);
    EmojiPacketDetail pack;
    pack.packetId = QStringLiteral("pk1");
    pack.name = QStringLiteral("Cats & dogs");
    pack.status = 1;
    for (const char *id : { "e1", "e2" }) {
        EmojiDetail emoji;
        emoji.packetId = pack.packetId;
        emoji.emojiId = QLatin1String(id);
        emoji.emojiName = QLatin1String(id) + QStringLiteral(".gif");
        pack.emojis.append(emoji);
    }
    QCOMPARE(store.addEmojiPacket(pack), 0);
    m_rig.context()->setGroupListMap({ { "pk1", { "e1", "e2" } } });

    const QString path = writeSquare(m_dir + "/pack/e2.png", 12);
    showFresh(0);
    m_rig.service().clearLog();
    panel()->slot_selectEmoticon(QStringLiteral("pk1"), QStringLiteral("e2"), path);
    QCOMPARE(received(m_recorder, 4808), (QList<QVariantList> { { kPanelChat, "e2", path, 0 } }));

    QList<FakeRequest> reports;
    // The assignment inside the condition is evaluated again until a report is there, and the last
    // result stays in reports for the checks below.
    WAIT_VERIFY(!(reports = usageReports(m_rig.service())).isEmpty());
    const QUrlQuery form(QString::fromLatin1(reports.first().body));
    QCOMPARE(form.queryItemValue("type"), QStringLiteral("12"));
    // The content field is JSON inside a form body. The ampersand in the pack's name puts the
    // escaping to the test: sent raw, it would end the field early and the JSON would not parse.
    // FullyDecoded undoes the escapes before parsing.
    const QJsonObject content
        = QJsonDocument::fromJson(form.queryItemValue("content", QUrl::FullyDecoded).toUtf8()).object();
    QCOMPARE(content.value("emoticonId").toString(), QStringLiteral("e2"));
    QCOMPARE(content.value("emoticonName").toString(), QStringLiteral("e2.gif"));
    QCOMPARE(content.value("emoticonsId").toString(), QStringLiteral("pk1"));
    QCOMPARE(content.value("emoticonsName").toString(), QStringLiteral("Cats & dogs"));
    m_rig.context()->setGroupListMap({});
}

void TestEmoticonPanel::selectionWhileHidden()
{
    showFresh(0);
    panel()->hidePanel();
    panel()->slot_selectEmoticon(QObject::tr("lumexemotion"), "/:wx", "/nowhere/wx.png");
    panel()->slot_selectEmoticon("default", "", writeSquare(m_dir + "/hidden.png", 9));
    QVERIFY(!panel()->isVisible());
    QCOMPARE(m_recorder->events().size(), 0);
}

void TestEmoticonPanel::cloudAddCellOffline()
{
    showFresh(0);
    ModalAnswerer answers;
    panel()->slot_selectEmoticon(QObject::tr("cloudImg"), "0", CImageTable::addCellPicture());
    QVERIFY(answers.showed(QStringLiteral("yourImIsOffline")));
    QCOMPARE(received(m_recorder, 4807).size() + received(m_recorder, 4808).size(), 0);
}

void TestEmoticonPanel::setBarArrows()
{
    showFresh(0);
    auto *layout = child<QHBoxLayout>("emotionPackageMenuLayout");
    // Twenty fillers of 40 make at least 800 pixels of content, which gives the bar a range of
    // more than one step of 320; otherwise there would be no position with both arrows enabled.
    for (int i = 0; i < 20; ++i) {
        auto *filler = new QWidget;
        filler->setFixedSize(40, 40);
        layout->addWidget(filler);
    }
    auto *area = child<QScrollArea>("scrollArea");
    area->widget()->adjustSize();
    QCoreApplication::processEvents();
    QScrollBar *bar = area->horizontalScrollBar();
    QTRY_VERIFY(bar->maximum() > 320);
    bar->setValue(0);
    auto *previous = child<CIconButtonEx>("btnPrevious");
    auto *next = child<CIconButtonEx>("btnNext");
    // Called by hand, because setValue(0) on a bar already at 0 emits no signal.
    panel()->slot_emotionScrollChange(0);
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());

    panel()->slot_emotionMenuNext();
    QCOMPARE(bar->value(), 320);
    QVERIFY(previous->isEnabled());
    QVERIFY(next->isEnabled());
    // The bar limits the last step to its maximum, so the end is reached even when the range is no
    // multiple of 320. With a maximum of 700 the values are 320, 640 and 700, and one step back
    // gives 380.
    while (bar->value() < bar->maximum())
        panel()->slot_emotionMenuNext();
    QVERIFY(!next->isEnabled());
    panel()->slot_emotionMenuPrevious();
    QCOMPARE(bar->value(), bar->maximum() - 320);
    QVERIFY(next->isEnabled());
    // takeAt() hands over the item, and deleting an item does not delete its widget, so both go.
    // The loop empties the layout completely and therefore expects nothing but the fillers in it.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void TestEmoticonPanel::chatStandinAsksForThePicker()
{
    IPlugin *talk = PluginManager::instance()->getPlugin(QLatin1String(PLUGIN_ID_TALKPANEL));
    QVERIFY(talk);
    std::unique_ptr<QWidget> chat(talk->createWidget(nullptr));
    chat->show();
    auto *button = chat->findChild<QPushButton *>("emoticonButton");
    QVERIFY(button);
    m_recorder->watchMain(true);
    button->click();
    settle();
    QJsonObject asked;
    for (const QJsonObject &event : m_recorder->eventsFor(QStringLiteral("Main"))) {
        if (event.value("code").toInt() == 4806)
            asked = event;
    }
    QVERIFY(!asked.isEmpty());
    // The payload is a data stream written as hex text. The fields have no names, so they must be
    // read in the order and with the types used for writing.
    QDataStream in(QByteArray::fromHex(asked.value("payload").toString().toLatin1()));
    QString chatId;
    QPoint point;
    int kind = -1;
    // Both flags start as false and are expected to be true, so a payload that ends early fails.
    bool customEntry = false;
    bool keepOnScreen = false;
    in >> chatId >> point >> kind >> customEntry >> keepOnScreen;
    QCOMPARE(chatId, QStringLiteral("standin-chat@tovane.test"));
    // The picker opens just above the button.
    QCOMPARE(point, button->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(kind, 0);
    QVERIFY(customEntry && keepOnScreen);

    // The emoticon the picker sends shows on the panel.
    showFresh(0);
    panel()->slot_selectEmoticon(QObject::tr("lumexemotion"), "/:wx", "/nowhere/wx.png");
    settle();
    QCOMPARE(chat->findChild<QLabel *>("emoticonSelection")->text(), QStringLiteral("/:wx /nowhere/wx.png"));

    // A picture that reads shows as the emoticon, not as its path.
    QTemporaryDir pictures;
    QImage face(96, 64, QImage::Format_ARGB32);
    face.fill(Qt::yellow);
    const QString facePath = pictures.filePath(QStringLiteral("wx.png"));
    QVERIFY(face.save(facePath));
    // The pick before closed the panel, and a hidden panel ignores picks, so it is shown again.
    showFresh(0);
    panel()->slot_selectEmoticon(QObject::tr("lumexemotion"), "/:wx", facePath);
    settle();
    auto *selection = chat->findChild<QLabel *>("emoticonSelection");
    QVERIFY(selection->text().isEmpty());
    QVERIFY(selection->pixmap() && !selection->pixmap()->isNull());
    QCOMPARE(selection->pixmap()->size(), QSize(48, 32));
    QCOMPARE(selection->toolTip(), QStringLiteral("/:wx"));
}

TOVANE_TEST_MAIN(TestEmoticonPanel, QApplication)
#include "tst_emoticon_panel.moc"
