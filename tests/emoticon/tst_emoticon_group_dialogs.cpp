/*
 * Checks two dialogs: the one that adds pictures to a group and the one that asks what to do with
 * the pictures of a group being deleted. Each case fills a dialog, clicks its controls by object
 * name and then looks at the dialog, its signals and the shared CEmoticonManager. Groups A and B
 * are created once and expected by the cases, so a case that adds a group removes it again. An add
 * job runs on after the click, and cleanup waits for it between cases.
 */
#include "ciconbuttonex.h"
#include "comboboxex.h"
#include "core/commonfun.h"
#include "core/appcontext.h"
#include "custom/cemoticonmanager.h"
#include "emoticontestkit.h"
#include "modalanswerer.h"
#include "pushbuttonex.h"
#include "panel/addemoselectwidget.h"
#include "panel/deleteemogroupwidget.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

// A failed check here marks the test as failed but returns only from this helper, so the caller's
// next lines still run.
void click(QWidget *window, const char *name)
{
    QVERIFY2(EmoticonTestKit::clickControl(window, name), name);
}

// Gives the group `count` records in the context, as the loader would.
void publishCountedGroup(const QString &group, int count)
{
    // Replaces the group's whole list, so a count of 0 empties it. The paths name no real files,
    // as only the number of records is of interest.
    QList<GIFEMOTICON> records;
    for (int i = 0; i < count; ++i) {
        GIFEMOTICON record;
        record.imagePath = QStringLiteral("/nowhere/%1/%2.png").arg(group).arg(i);
        records.append(record);
    }
    CommonFun::getAppContext()->updateEmoticonList(
        [&](QMap<QString, QList<GIFEMOTICON>> &table) { table.insert(group, records); });
}

} // namespace

class TestEmoticonGroupDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void addDialogListsTheGroups();
    void addDialogChecksTheGroupSize_data();
    void addDialogChecksTheGroupSize();
    void vanishedPictures_data();
    void vanishedPictures();
    void addDialogNewGroupName_data();
    void addDialogNewGroupName();
    void deleteDialogOffersTheOtherGroups();
    void deleteDialogAnswers_data();
    void deleteDialogAnswers();

private:
    // Lives as long as the test object, so the manager has its surroundings in every case.
    std::unique_ptr<EmoticonTestKit::Environment> m_environment;
    // A real picture that the add dialog can be given; other cases derive the names of further
    // files from it.
    QString m_source;
};

// The environment is set up before the manager is first used. A and B then exist for the whole
// run, and "default" is listed without being created.
void TestEmoticonGroupDialogs::initTestCase()
{
    m_environment = std::make_unique<EmoticonTestKit::Environment>();
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("A"));
    manager->createGroup(QStringLiteral("B"));
    m_source = TestSupport::makeCaseDir(QStringLiteral("pictures")) + QStringLiteral("/one.png");
    QVERIFY(EmoticonTestKit::writePicture(m_source, 7));
}

void TestEmoticonGroupDialogs::cleanup()
{
    // A started add job ends before the next case looks at the groups.
    if (CEmoticonManager::instance()->isBusy()) {
        // The wait spins the event loop, which the job's finished signal needs to arrive. After
        // ten seconds without it the case fails.
        QSignalSpy finished(CEmoticonManager::instance(), &CEmoticonManager::signal_addEmoticonFinished);
        QVERIFY(finished.wait(10000));
    }
}

void TestEmoticonGroupDialogs::addDialogListsTheGroups()
{
    AddEmoSelectWidget dialog;
    dialog.setData({ m_source });
    QCOMPARE(dialog.comboItems(), (QStringList { "default", "A", "B" }));
    QCOMPARE(dialog.findChild<ComboboxEx *>("comboBox")->currentText(), QStringLiteral("default"));
}

void TestEmoticonGroupDialogs::addDialogChecksTheGroupSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("499 take more") << 499 << true;
    QTest::newRow("500 are full") << 500 << false;
}

// Picks group B and confirms. With 499 records the manager takes the job and the dialog closes;
// with 500 a notice appears and the dialog stays open for another choice.
void TestEmoticonGroupDialogs::addDialogChecksTheGroupSize()
{
    QFETCH(int, size);
    QFETCH(bool, handedOver);
    publishCountedGroup(QStringLiteral("B"), size);
    AddEmoSelectWidget dialog;
    dialog.setData({ m_source });
    // Index 2 is B, since the list reads default, A, B.
    dialog.findChild<ComboboxEx *>("comboBox")->setCurrentIndex(2);
    dialog.show();
    ModalAnswerer answers;
    click(&dialog, "pbtnConfirm");

    // Checked straight after the click, before any waiting, so that the job cannot have finished
    // in the meantime.
    QCOMPARE(CEmoticonManager::instance()->isBusy(), handedOver);
    QCOMPARE(dialog.isVisible(), !handedOver);
    QCOMPARE(answers.showed(QStringLiteral("emoGrpMaxSize")), !handedOver);
    if (handedOver)
        QCOMPARE(CEmoticonManager::instance()->currentGroup(), QStringLiteral("B"));
    publishCountedGroup(QStringLiteral("B"), 0);
}

void TestEmoticonGroupDialogs::vanishedPictures_data()
{
    QTest::addColumn<QStringList>("pictures"); // "gone" names a picture that vanished
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("look"); // of the picture kept, new to the group in each row
    QTest::newRow("the one picture gone") << QStringList { "gone" } << true << 0;
    // With two pictures nothing is checked here, whichever vanished: the
    // worker skips it.
    QTest::newRow("the first of two gone") << QStringList { "gone", "kept" } << false << 11;
    QTest::newRow("the second of two gone") << QStringList { "kept", "gone" } << false << 12;
}

// A single vanished picture is refused by the dialog, which reports it once and closes. Of two
// pictures, the one that is left must still be added.
void TestEmoticonGroupDialogs::vanishedPictures()
{
    QFETCH(QStringList, pictures);
    QFETCH(bool, refused);
    QFETCH(int, look);
    const QString kept = m_source + QStringLiteral(".%1.png").arg(look);
    QVERIFY(EmoticonTestKit::writePicture(kept, look));
    // Turns the words in the row into paths: "gone" becomes a file that is never written, any
    // other word the picture just written.
    for (QString &picture : pictures)
        picture = picture == QLatin1String("gone") ? m_source + QStringLiteral(".gone.png") : kept;
    AddEmoSelectWidget dialog;
    QSignalSpy notExist(&dialog, &AddEmoSelectWidget::signal_picNotexist);
    dialog.setData(pictures);
    dialog.show();
    // Set up before the click, so that a quick job cannot report its picture unnoticed.
    QSignalSpy added(CEmoticonManager::instance(), &CEmoticonManager::signal_addemo);
    click(&dialog, "pbtnConfirm");
    QCOMPARE(notExist.count(), refused ? 1 : 0);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(CEmoticonManager::instance()->isBusy(), !refused);
    if (refused)
        return;
    QVERIFY(added.wait(10000));
    QCOMPARE(added.last().at(2).value<QList<GIFEMOTICON>>().size(), 1);
}

// Names as typed, the group that should result and the notice expected on the way. An empty
// created name means that the group list must not change.
void TestEmoticonGroupDialogs::addDialogNewGroupName_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("commas go") << QStringList { "a,b" } << "ab" << "";
    QTest::newRow("slashes go") << QStringList { "c/d\\e" } << "cde" << "";
    QTest::newRow("commas only, then cancel") << QStringList { ",," } << "" << "groupNameNoNull";
    QTest::newRow("default is taken") << QStringList { "default" } << "" << "groupNameExisted";
    QTest::newRow("an existing group") << QStringList { "A", "fresh" } << "fresh" << "groupNameExisted";
    QTest::newRow("cancel") << QStringList {} << "" << "";
}

// Queues the answers to the whole chain of prompts before the click. For A and then fresh these
// are: type A, confirm the notice that it exists, type fresh.
void TestEmoticonGroupDialogs::addDialogNewGroupName()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, created);
    QFETCH(QString, refusal);

    const QStringList before = CEmoticonManager::instance()->getGroupList();
    AddEmoSelectWidget dialog;
    dialog.setData({ m_source });
    dialog.show();
    ModalAnswerer answers;
    for (const QString &name : typed) {
        answers.push(ModalAnswerer::typing(name));
        if (name != created)
            answers.push(&ModalAnswerer::confirm); // the refusal
    }
    // Ends the chain if the dialog asks for a name once more, as after the refusal of ",,".
    // Without it the prompt would have no scripted answer.
    answers.push(&ModalAnswerer::cancel);
    click(&dialog, "pbtnAddGroup");

    QVERIFY(dialog.isVisible());
    if (!refusal.isEmpty())
        QVERIFY(answers.showed(refusal));
    const auto *combo = dialog.findChild<ComboboxEx *>("comboBox");
    if (created.isEmpty()) {
        QCOMPARE(CEmoticonManager::instance()->getGroupList(), before);
        QCOMPARE(dialog.comboItems(), QStringList { "default" } + before);
        return;
    }
    // The new group goes to the end of the manager's list and is selected in the dialog, so a
    // following confirm would add to it.
    QCOMPARE(CEmoticonManager::instance()->getGroupList(), before + QStringList { created });
    QCOMPARE(dialog.comboItems().last(), created);
    QCOMPARE(combo->currentText(), created);
    CEmoticonManager::instance()->deleteGroup(created);
}

// Pictures can move to any group but the one being deleted: B is left out, and default comes first
// and is preselected.
void TestEmoticonGroupDialogs::deleteDialogOffersTheOtherGroups()
{
    DeleteEmoGroupWidget dialog;
    dialog.showDialog(QStringLiteral("B"), { "A", "B", "C" });
    const auto *combo = dialog.findChild<ComboboxEx *>("comboBox");
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("default"));
    QCOMPARE(combo->itemText(1), QStringLiteral("A"));
    QCOMPARE(combo->itemText(2), QStringLiteral("C"));
    QCOMPARE(combo->currentText(), QStringLiteral("default"));
    QVERIFY(dialog.isVisible());
}

// The expected signal holds the choice (0 deletes the pictures, 1 moves them), the group and the
// target. An empty list means that no signal may come.
void TestEmoticonGroupDialogs::deleteDialogAnswers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantList>("emitted");

    QTest::newRow("delete all") << "all" << QVariantList { 0, "B", "" };
    QTest::newRow("move to C") << "move" << QVariantList { 1, "B", "C" };
    QTest::newRow("cancel") << "btnCancel" << QVariantList {};
    QTest::newRow("close") << "btnClose" << QVariantList {};
}

void TestEmoticonGroupDialogs::deleteDialogAnswers()
{
    QFETCH(QString, action);
    QFETCH(QVariantList, emitted);

    DeleteEmoGroupWidget dialog;
    QSignalSpy answered(&dialog, &DeleteEmoGroupWidget::signal_delEmoGroup);
    dialog.showDialog(QStringLiteral("B"), { "A", "B", "C" });
    auto *combo = dialog.findChild<ComboboxEx *>("comboBox");
    if (action == QLatin1String("all")) {
        dialog.findChild<QRadioButton *>("deleteAllRadioBtn")->click();
        // With delete all chosen the target has no meaning, so the list can no longer be dropped
        // down, and the signal carries an empty target.
        QVERIFY(!combo->findChild<CIconButtonEx *>("dropButton")->isEnabled());
        click(&dialog, "btnSure");
    } else if (action == QLatin1String("move")) {
        // Index 2 is C here, because B is missing from the list: default, A, C.
        combo->setCurrentIndex(2);
        click(&dialog, "btnSure");
    } else {
        // For the remaining rows the action is itself the object name of the button to click.
        click(&dialog, action.toLatin1().constData());
    }
    QVERIFY(!dialog.isVisible());
    if (emitted.isEmpty()) {
        QCOMPARE(answered.count(), 0);
        return;
    }
    QCOMPARE(answered.count(), 1);
    // Compared one by one after conversion, so the signal's first argument need not be stored as a
    // plain int.
    QCOMPARE(answered.first().at(0).toInt(), emitted.at(0).toInt());
    QCOMPARE(answered.first().at(1).toString(), emitted.at(1).toString());
    QCOMPARE(answered.first().at(2).toString(), emitted.at(2).toString());
}

TOVANE_TEST_MAIN(TestEmoticonGroupDialogs, QApplication)
#include "tst_emoticon_group_dialogs.moc"
