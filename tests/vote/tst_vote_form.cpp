// The vote creation form without the service: the fresh form, the launch
// button's rule, adding and deleting options, the most-choices list, the
// renumbering, the radio pairs, the end-time check, the calendar's language,
// the sharing rule, the record a launch sends, dragging, the scroll bar's
// sheets and the captions after a language change; with the rules behind
// them (who may launch in a group, the end time, the most-choices list) as
// tables of their own. At factor 2 everything is scaled once.
#include "childprocess.h"
#include "constants/shareddefinitions.h"
#include "core/displayclock.h"
#include "form/voteendtime.h"
#include "form/votelaunchpermission.h"
#include "form/votemaxchoicelist.h"
#include "records/contacts/mucdata.h"
#include "records/messages/httpresponsedata.h"
#include "settings/usersettingdata.h"
#include "testmain.h"
#include "vote/httpvote.h"
#include "voteformkit.h"
#include "votetestkit.h"

#include <QApplication>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QListView>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

using namespace VoteFormKit;

namespace {

// The 25 seconds matter: an end time has whole minutes, so 14:35 today means 14:35:00 and is
// already past, while 14:36 is still ahead.
const QDateTime kFormNow(QDate(2026, 3, 10), QTime(14, 35, 25));

// Builds a room from just the fields the permission rule is tested on. Muted members go into
// roomList1 and exempt ones into roomList2; the lists default to empty, so a row names only what
// it needs.
MucData group(const QString &owner, const QString &manager, bool chatDisabled,
              const QStringList &subOwners = {}, const QStringList &muted = {},
              const QStringList &exempt = {})
{
    MucData data;
    data.ownerJid = owner;
    data.managerJid = manager;
    data.isChatDisable = chatDisabled;
    data.subOwners = subOwners;
    data.roomList1 = muted;
    data.roomList2 = exempt;
    return data;
}

// A form filled so that only the case's own change decides.
void fill(ForceVoteWidget *form, const QString &title, const QStringList &options)
{
    // Options are matched to editors by position. Texts beyond the existing editors are dropped
    // and editors beyond the texts stay as they are, so a test wanting more than two options must
    // add the editors first.
    type(part<CLineEditEx>(form, "lineEdit"), title);
    const QList<VoteImgUpLoad *> list = editors(form);
    for (int index = 0; index < options.size() && index < list.size(); ++index)
        typeOption(list.at(index), options.at(index));
}

// Deletes an option the way its delete button does, through the edit's signal, then waits until
// the editor is really gone, so callers can count the editors right after. A failed wait returns
// from this helper only; the test function itself goes on to its next line.
void deleteOption(ForceVoteWidget *form, VoteImgUpLoad *editor)
{
    QPointer<VoteImgUpLoad> watched(editor);
    emit optionEdit(editor)->signal_delete();
    QTRY_VERIFY(watched.isNull());
    Q_UNUSED(form)
}

} // namespace

// At factor 2 the form, its first editors and an added one are scaled once.
TOVANE_CHILD_CASE(formAtFactorTwo)
{
    Q_UNUSED(args);
    // Declared first so that it outlives the form and the lone editor below.
    VoteTestKit::Bed bed;
    auto *form = new ForceVoteWidget;
    // The third editor is created after the form was scaled, so it shows whether late additions
    // get the factor exactly once as well.
    form->slot_addChoice();
    // Deviations are collected instead of stopping at the first, so one run of the child reports
    // them all.
    QStringList faults;
    // Twice the 580x572 that freshForm() expects at factor 1. Scaling a second time would give
    // 2320x2288.
    if (form->minimumSize() != QSize(1160, 1144))
        faults << QStringLiteral("form %1x%2").arg(form->minimumWidth()).arg(form->minimumHeight());
    for (VoteImgUpLoad *editor : editors(form)) {
        // An editor scaled twice would show 1620 here, one not scaled at all 405.
        if (optionEdit(editor)->minimumWidth() != 810)
            faults << QStringLiteral("option edit %1").arg(optionEdit(editor)->minimumWidth());
        if (!part(editor, "label")->styleSheet().contains(QLatin1String("38px")))
            faults << QStringLiteral("glyph ") + part(editor, "label")->styleSheet();
    }
    if (part(form, "lineEdit")->minimumWidth() != 930)
        faults << QStringLiteral("title edit %1").arg(part(form, "lineEdit")->minimumWidth());
    if (!part(form, "label_14")->styleSheet().contains(QLatin1String("24px")))
        faults << QStringLiteral("invalid-time row ") + part(form, "label_14")->styleSheet();
    // Shown: each option's picture tile within the options' area, and the
    // time combos' drop buttons beside their texts, not over them.
    form->show();
    QCoreApplication::processEvents();
    const QWidget *area = part(form, "scrollArea");
    for (VoteImgUpLoad *editor : editors(form)) {
        const QWidget *tile = part(editor, "widget_7");
        // The point at x = width lies just past the tile's last pixel, so a tile that ends flush
        // with the area gives right == area->width() and passes.
        const int right = tile->mapTo(area, QPoint(tile->width(), 0)).x();
        if (right > area->width())
            faults << QStringLiteral("picture tile ends at %1 of %2").arg(right).arg(area->width());
    }
    for (const char *name : { "hourCombo", "minuteCombo" }) {
        const QWidget *combo = part(form, name);
        const auto *shown = combo->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        const QWidget *button = combo->findChild<QWidget *>(QStringLiteral("dropButton"));
        // The clock is not fixed in this case, so the value is unknown; but hours and minutes are
        // padded, "07" for seven, and two characters are right at any time of day.
        if (!shown || shown->text().size() != 2)
            faults << QStringLiteral("%1 shows \"%2\"").arg(name, shown ? shown->text() : QString());
        // A missing button is reported as width 0, so it cannot be mistaken for a wrongly scaled
        // one.
        if (!button || button->width() != 40)
            faults << QStringLiteral("%1 button %2").arg(name).arg(button ? button->width() : 0);
    }
    delete form;
    // An editor outside the form keeps room beside its picture tile.
    const VoteImgUpLoad alone;
    if (alone.size() != QSize(1492, 170))
        faults << QStringLiteral("editor alone %1x%2").arg(alone.width()).arg(alone.height());
    // factorTwo() prints this stderr text as its failure message, and the exit code below decides
    // whether it passes.
    if (!faults.isEmpty())
        fprintf(stderr, "%s\n", qPrintable(faults.join(QLatin1String("; "))));
    return faults.isEmpty() ? 0 : 1;
}

// The first three tests call the rules directly, without a form; the rest drive a real form
// through its child widgets and read the outcome from voteData() or from what the widgets show.
class TestVoteForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void launchPermission_data();
    void launchPermission();
    void endTimeRule_data();
    void endTimeRule();
    void maxChoiceRule_data();
    void maxChoiceRule();

    void freshForm();
    void factorTwo();
    void launchRule_data();
    void launchRule();
    void deleteButtons();
    void fiftyOptions();
    void mostChoices_data();
    void mostChoices();
    void mostChoicesKeptAndReset();
    void renumbering_data();
    void renumbering();
    void radioPairs_data();
    void radioPairs();
    void endTime_data();
    void endTime();
    void calendarLocale_data();
    void calendarLocale();
    void sharing();
    void builtRecord();
    void textAsTyped();
    void dragging();
    void scrollBarSheets();
    void captionsAfterLanguageChange_data();
    void captionsAfterLanguageChange();
    void shortCaptionsKeepTheirLine();

private:
    // Creates the test's form and leaves it to cleanup(). There is one slot only: a second call in
    // the same test would lose track of the first form.
    ForceVoteWidget *newForm()
    {
        m_form = new ForceVoteWidget;
        return m_form;
    }

    std::unique_ptr<VoteTestKit::Bed> m_bed;
    // One folder for the whole run, holding the settings file and the fake picture of
    // launchRule(). It is removed with the test object.
    QTemporaryDir m_iniDir;
    // The form deletes itself when closed; QPointer is then null, so the delete in cleanup()
    // cannot hit it twice.
    QPointer<ForceVoteWidget> m_form;
};

void TestVoteForm::initTestCase()
{
    QVERIFY(m_iniDir.isValid());
}

// Runs before each row. The settings file is removed so that a language written by
// calendarLocale() does not reach the next form, and the clock is fixed before any form exists
// because a new form takes its default end time from it.
void TestVoteForm::init()
{
    m_bed.reset(new VoteTestKit::Bed);
    UserSettingData::instance()->strNewIMInfoIni
        = m_iniDir.filePath(QStringLiteral("newIMInfo.ini"));
    QFile::remove(UserSettingData::instance()->strNewIMInfoIni);
    DisplayClock::setFixedNow(kFormNow);
}

// The form goes first, while the bed and the fixed clock it was created with are still in place.
void TestVoteForm::cleanup()
{
    delete m_form;
    DisplayClock::useSystemTime();
    m_bed.reset();
}

// The leader is the manager if the room has one, otherwise the owner. Leader, sub-owners and
// exempt members may launch even when chat is disabled, a muted member never may, and everybody
// else may launch only while chat is allowed. The loop runs each role under both settings.
void TestVoteForm::launchPermission_data()
{
    QTest::addColumn<MucData>("room");
    QTest::addColumn<bool>("blocked");
    const QStringList me { QStringLiteral("me") };
    const QStringList other { QStringLiteral("other") };
    for (bool disabled : { true, false }) {
        const char *chat = disabled ? "chat disabled" : "chat allowed";
        QTest::addRow("leader by manager, %s", chat) << group("owner", "me", disabled) << false;
        // With a manager set, the owner has no privilege of his own and falls under the rule for
        // plain members: blocked exactly when chat is disabled.
        QTest::addRow("owner while a manager leads, %s", chat)
            << group("me", "manager", disabled) << !!disabled;
        QTest::addRow("leader by owner, %s", chat) << group("me", QString(), disabled) << false;
        QTest::addRow("sub-owner, %s", chat) << group("o", "m", disabled, me) << false;
        QTest::addRow("exempt, %s", chat) << group("o", "m", disabled, {}, {}, me) << false;
        QTest::addRow("muted, %s", chat) << group("o", "m", disabled, {}, me) << true;
        // All three lists are filled, but with somebody else, so a check for "list not empty"
        // instead of "list contains me" would fail here.
        QTest::addRow("plain member, %s", chat)
            << group("o", "m", disabled, other, other, other) << disabled;
        // Ids are compared with case: "ME" is not "me", so the user counts as a plain member in
        // these three rows.
        QTest::addRow("leader in another case, %s", chat) << group("o", "ME", disabled) << disabled;
        QTest::addRow("sub-owner in another case, %s", chat)
            << group("o", "m", disabled, { "Me" }) << disabled;
        QTest::addRow("exempt in another case, %s", chat)
            << group("o", "m", disabled, {}, {}, { "Me" }) << disabled;
    }
    // Only with chat allowed: with chat disabled the user would be blocked as a plain member
    // anyway, and the row would prove nothing about the muted list.
    QTest::addRow("muted in another case, chat allowed")
        << group("o", "m", false, {}, { "ME" }) << false;
}

void TestVoteForm::launchPermission()
{
    QFETCH(MucData, room);
    QFETCH(bool, blocked);
    QCOMPARE(VoteLaunchPermission::isBlocked(room, QStringLiteral("me")), blocked);
}

// Each row is judged against kFormNow, 2026-03-10 14:35:25. The parts are strings because that is
// what compose() takes.
void TestVoteForm::endTimeRule_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<bool>("past");
    QTest::newRow("a week ahead") << "2026-03-17"
                                  << "14"
                                  << "35" << false;
    QTest::newRow("next minute") << "2026-03-10"
                                 << "14"
                                 << "36" << false;
    // 14:35:00 lies 25 seconds before the fixed now, so the running minute already counts as past.
    QTest::newRow("current minute, seconds gone") << "2026-03-10"
                                                  << "14"
                                                  << "35" << true;
    QTest::newRow("earlier hour") << "2026-03-10"
                                  << "13"
                                  << "59" << true;
    QTest::newRow("yesterday") << "2026-03-09"
                               << "23"
                               << "59" << true;
    QTest::newRow("no date") << ""
                             << "14"
                             << "36" << true;
    // February has no 30th, so no valid time can be composed. Like the missing date above, it
    // counts as past and is thereby refused.
    QTest::newRow("not a date") << "2026-02-30"
                                << "14"
                                << "36" << true;
}

void TestVoteForm::endTimeRule()
{
    QFETCH(QString, date);
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(bool, past);
    const QDateTime end = VoteEndTime::compose(date, hour, minute);
    QCOMPARE(VoteEndTime::isPast(end, kFormNow), past);
    // The two rows without a usable date give an invalid time, whose seconds mean nothing.
    if (end.isValid())
        QCOMPARE(end.time().second(), 0);
}

// The choices run from 2 up to the number of options, so n options give n - 1 entries. The popup
// is 30 high per entry up to five entries: four options give 3 * 30 = 90, while eight give seven
// entries but stay at 150 instead of 210.
void TestVoteForm::maxChoiceRule_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("height");
    QTest::newRow("two") << 2 << QStringList { "2" } << 30;
    QTest::newRow("four") << 4 << QStringList { "2", "3", "4" } << 90;
    QTest::newRow("five") << 5 << QStringList { "2", "3", "4", "5" } << 120;
    QTest::newRow("six") << 6 << QStringList { "2", "3", "4", "5", "6" } << 150;
    QTest::newRow("eight") << 8 << QStringList { "2", "3", "4", "5", "6", "7", "8" } << 150;
}

void TestVoteForm::maxChoiceRule()
{
    QFETCH(int, options);
    QFETCH(QStringList, items);
    QFETCH(int, height);
    QCOMPARE(VoteMaxChoiceList::items(options), items);
    QCOMPARE(VoteMaxChoiceList::popupHeight(options), height);
    // The form's limit of 50 options gives the entries 2 to 50, which are 49.
    QCOMPARE(VoteMaxChoiceList::items(50).size(), 49);
}

void TestVoteForm::freshForm()
{
    ForceVoteWidget *form = newForm();
    // Size, minimum and maximum agree, which means the window cannot be resized.
    QCOMPARE(form->size(), QSize(580, 572));
    QCOMPARE(form->minimumSize(), QSize(580, 572));
    QCOMPARE(form->maximumSize(), QSize(580, 572));
    QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    {
        // An opener's parent makes it window-modal, never a child inside it.
        QWidget opener;
        // Owned by the opener, which deletes it at the closing brace; it must not be deleted by
        // hand.
        auto *owned = new ForceVoteWidget(&opener);
        QVERIFY(owned->isWindow());
        QCOMPARE(owned->parentWidget(), &opener);
    }

    const QList<VoteImgUpLoad *> list = editors(form);
    QCOMPARE(list.size(), 2);
    for (int index = 0; index < 2; ++index) {
        // Positions count from 0, the numbers shown to the user from 1.
        QCOMPARE(placeholder(list[index]),
                 VoteImgUpLoad::tr("forceVoteChoice") + QString::number(index + 1));
        // Two options are the least a vote can have, so neither can be deleted yet.
        QVERIFY(!deleteShown(list[index]));
        QVERIFY(list[index]->isTextEmpty());
        QVERIFY(list[index]->isPictureEmpty());
    }

    QVERIFY(part<QRadioButton>(form, "singleSelectRadio")->isChecked());
    QVERIFY(!part<QRadioButton>(form, "multiSelectRadio")->isChecked());
    // The form is not shown in this test, so isVisible() would be false for every child, hidden on
    // purpose or not. The helper is asked instead, and the name is passed along to tell which
    // widget failed.
    for (const char *hidden :
         { "maxNumberDescriptionLabel", "maxNumberWidget", "itemDescriptionLabel",
           "shareModeWidget", "widget_9", "label_13", "macMinMaxWidget" })
        QVERIFY2(!visibleInForm(form, hidden), hidden);
    QVERIFY(part<QRadioButton>(form, "votePeopleSeeRadio")->isChecked());
    QVERIFY(!part<QRadioButton>(form, "everySeeRadio")->isChecked());
    QVERIFY(part<QRadioButton>(form, "anonymousRadio")->isChecked());
    QVERIFY(!part<QRadioButton>(form, "makePublicRadio")->isChecked());
    QVERIFY(part<QRadioButton>(form, "permitShareRadio")->isChecked());
    // Two options allow at most two choices, so the list has a single entry.
    QCOMPARE(items(part<ComboboxEx>(form, "selectNumCombo")), QStringList { "2" });

    // Exactly seven days ahead at the current hour and minute.
    QCOMPARE(part<CLineEditEx>(form, "lineEdit_4")->text(), QStringLiteral("2026-03-17"));
    QCOMPARE(part<ComboboxEx>(form, "hourCombo")->currentText(), QStringLiteral("14"));
    QCOMPARE(part<ComboboxEx>(form, "minuteCombo")->currentText(), QStringLiteral("35"));
    QCOMPARE(part<ComboboxEx>(form, "hourCombo")->count(), 24);
    QCOMPARE(part<ComboboxEx>(form, "minuteCombo")->itemText(7), QStringLiteral("07"));
    QCOMPARE(part<ComboboxEx>(form, "minuteCombo")->count(), 60);
    auto *calendar = part<QDateEdit>(form, "dateEditnext_2");
    QVERIFY(calendar->calendarPopup());
    QCOMPARE(calendar->date(), QDate(2026, 3, 17));
    // Days before today cannot be picked. A past time of today still can, which is why the end
    // time is checked separately.
    QCOMPARE(calendar->minimumDate(), kFormNow.date());
    QCOMPARE(calendar->calendarWidget()->size(), QSize(220, 243));
    // The record holds milliseconds since the epoch, taken from local time at second 0; the 25
    // seconds of the fixed now are not carried over.
    QCOMPARE(form->voteData().endTime,
             QDateTime(QDate(2026, 3, 17), QTime(14, 35)).toMSecsSinceEpoch());
    // Title and options are still empty, and either is enough to keep the button disabled.
    QVERIFY(!launchEnabled(form));

    // Title up to 30 characters, options up to 20.
    type(part<CLineEditEx>(form, "lineEdit"), QString(35, QLatin1Char('t')));
    QCOMPARE(part<CLineEditEx>(form, "lineEdit")->text(), QString(30, QLatin1Char('t')));
    typeOption(list[0], QString(25, QLatin1Char('o')));
    QCOMPARE(list[0]->text(), QString(20, QLatin1Char('o')));
}

// The factor comes from the environment, which the child inherits: 192 is twice the normal 96. The
// value is put back before the result is checked, because a failing QVERIFY2 leaves the function
// at once and the later tests would otherwise run with 192.
void TestVoteForm::factorTwo()
{
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("formAtFactorTwo"));
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
}

// The button needs a title and options that hold more than blanks, and no picture upload under
// way. Each failing row breaks just one of these conditions.
void TestVoteForm::launchRule_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("uploading");
    QTest::addColumn<bool>("enabled");
    const QStringList both { "Rice", "Noodles" };
    QTest::newRow("all complete") << "Lunch" << both << false << true;
    QTest::newRow("no title") << "" << both << false << false;
    QTest::newRow("blank title") << "    " << both << false << false;
    QTest::newRow("an empty option") << "Lunch" << QStringList { "Rice", "" } << false << false;
    QTest::newRow("a blank option") << "Lunch" << QStringList { "Rice", "   " } << false << false;
    QTest::newRow("an option uploading") << "Lunch" << both << true << false;
}

void TestVoteForm::launchRule()
{
    QFETCH(QString, title);
    QFETCH(QStringList, options);
    QFETCH(bool, uploading);
    QFETCH(bool, enabled);
    ForceVoteWidget *form = newForm();
    fill(form, title, options);
    if (uploading) {
        // No picture: refused without a transfer once the event loop runs;
        // until then the option is uploading.
        QFile file(m_iniDir.filePath(QStringLiteral("notes.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name ends in .png but the content is no image, so the upload is bound to be refused.
        file.write("no picture");
        file.close();
        editors(form)[1]->uploadPicture(file.fileName());
        // Must be checked before the event loop runs again, since that is when the refusal arrives
        // and ends the uploading state.
        QVERIFY(!editors(form)[1]->isComplete());
    }
    QCOMPARE(launchEnabled(form), enabled);
    if (uploading) {
        // It ends: the form looks again.
        QTRY_VERIFY(editors(form)[1]->isComplete());
        // A refused picture does not spoil the option: its text alone makes it complete.
        QVERIFY(launchEnabled(form));
    }
}

// The delete buttons depend on the number of options, not on the single editor: with three, all
// editors show one; once back at two, all lose it, including the editors that had it before.
void TestVoteForm::deleteButtons()
{
    ForceVoteWidget *form = newForm();
    form->slot_addChoice();
    QCOMPARE(editors(form).size(), 3);
    QCOMPARE(placeholder(editors(form)[2]),
             VoteImgUpLoad::tr("forceVoteChoice") + QStringLiteral("3"));
    for (VoteImgUpLoad *editor : editors(form))
        QVERIFY(deleteShown(editor));
    deleteOption(form, editors(form)[1]);
    QCOMPARE(editors(form).size(), 2);
    for (VoteImgUpLoad *editor : editors(form))
        QVERIFY(!deleteShown(editor));
}

void TestVoteForm::fiftyOptions()
{
    ForceVoteWidget *form = newForm();
    // Here count is the number of options after each call. The form starts with two, so 47 calls
    // lead to 49, one below the limit.
    for (int count = 3; count <= 49; ++count)
        form->slot_addChoice();
    QVERIFY(addEnabled(form));
    form->slot_addChoice();
    QCOMPARE(editors(form).size(), 50);
    QVERIFY(!addEnabled(form));
    QCOMPARE(placeholder(editors(form).last()),
             VoteImgUpLoad::tr("forceVoteChoice") + QStringLiteral("50"));
    // Deleting any option frees a place, so adding is possible again. The most-choices list
    // follows: 49 options give the entries 2 to 49, which are 48.
    deleteOption(form, editors(form)[10]);
    QCOMPARE(editors(form).size(), 49);
    QVERIFY(addEnabled(form));
    QCOMPARE(items(part<ComboboxEx>(form, "selectNumCombo")).size(), 48);
}

void TestVoteForm::mostChoices_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("popupHeight");
    QTest::newRow("four") << 4 << QStringList { "2", "3", "4" } << 90;
    QTest::newRow("eight") << 8 << QStringList { "2", "3", "4", "5", "6", "7", "8" } << 150;
}

void TestVoteForm::mostChoices()
{
    QFETCH(int, options);
    QFETCH(QStringList, expected);
    QFETCH(int, popupHeight);
    ForceVoteWidget *form = newForm();
    // Multiple choice has to be on, since with single choice voteType is 1 whatever the list
    // holds.
    part<QRadioButton>(form, "multiSelectRadio")->click();
    for (int count = 3; count <= options; ++count)
        form->slot_addChoice();
    auto *combo = part<ComboboxEx>(form, "selectNumCombo");
    QCOMPARE(items(combo), expected);
    // The list asks for the height, with its 2 px frame.
    QCOMPARE(combo->view()->maximumHeight(), popupHeight + 2);
    QStringList texts;
    for (int count = 1; count <= options; ++count)
        texts << QString::number(count);
    fill(form, QStringLiteral("Lunch"), texts);
    // Nothing was picked in the list, so its first entry, 2, is what gets sent. For multiple
    // choice voteType carries the permitted number of choices.
    QCOMPARE(form->voteData().voteType, 2);
}

// Adding an option keeps the number picked by the user, while deleting one sets it back to 2.
void TestVoteForm::mostChoicesKeptAndReset()
{
    ForceVoteWidget *form = newForm();
    part<QRadioButton>(form, "multiSelectRadio")->click();
    form->slot_addChoice();
    form->slot_addChoice();
    auto *combo = part<ComboboxEx>(form, "selectNumCombo");
    // With four options the list reads 2, 3, 4, so index 1 picks 3.
    choose(combo, 1);
    QCOMPARE(form->voteData().voteType, 3);
    form->slot_addChoice();
    QCOMPARE(combo->currentText(), QStringLiteral("3"));
    QCOMPARE(form->voteData().voteType, 3);
    // Removes the fifth option. Four remain and 3 would still be a valid entry, yet the choice
    // returns to 2: the reset does not depend on whether the old number still fits.
    deleteOption(form, editors(form)[4]);
    QCOMPARE(combo->currentText(), QStringLiteral("2"));
    QCOMPARE(form->voteData().voteType, 2);
    // Single choice sends 1 whatever the list shows.
    choose(combo, 2);
    part<QRadioButton>(form, "singleSelectRadio")->click();
    QCOMPARE(form->voteData().voteType, 1);
}

// After a deletion an empty editor takes the number of its new position, while one with text keeps
// the number it had. Deleting the first of "", "Rice", "" therefore leaves "Rice" with 2 and
// renumbers the empty third editor from 3 to 2, so the number 2 appears twice.
void TestVoteForm::renumbering_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("numbers"); // the placeholders' numbers left
    QTest::newRow("first of three empty")
        << QStringList { "", "", "" } << 0 << QStringList { "1", "2" };
    QTest::newRow("middle of three empty")
        << QStringList { "", "", "" } << 1 << QStringList { "1", "2" };
    QTest::newRow("text keeps its number")
        << QStringList { "", "Rice", "" } << 0 << QStringList { "2", "2" };
    QTest::newRow("text before the deleted")
        << QStringList { "", "Rice", "", "" } << 2 << QStringList { "1", "2", "3" };
}

void TestVoteForm::renumbering()
{
    QFETCH(QStringList, texts);
    QFETCH(int, deleted);
    QFETCH(QStringList, numbers);
    ForceVoteWidget *form = newForm();
    while (editors(form).size() < texts.size())
        form->slot_addChoice();
    for (int index = 0; index < texts.size(); ++index)
        typeOption(editors(form)[index], texts[index]);
    deleteOption(form, editors(form)[deleted]);
    QStringList left;
    // Cuts the translated caption off the front of each placeholder, leaving the number alone, so
    // the table holds in any language.
    for (VoteImgUpLoad *editor : editors(form))
        left << placeholder(editor).mid(VoteImgUpLoad::tr("forceVoteChoice").size());
    QCOMPARE(left, numbers);
}

void TestVoteForm::radioPairs_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<bool>("mostChoicesShown");
    QTest::newRow("multiple") << "multiSelectRadio"
                              << "singleSelectRadio" << true;
    QTest::newRow("single") << "singleSelectRadio"
                            << "multiSelectRadio" << false;
    QTest::newRow("everybody sees") << "everySeeRadio"
                                    << "votePeopleSeeRadio" << false;
    QTest::newRow("voters see") << "votePeopleSeeRadio"
                                << "everySeeRadio" << false;
    QTest::newRow("deny sharing") << "denyShareRadio"
                                  << "permitShareRadio" << false;
    QTest::newRow("permit sharing") << "permitShareRadio"
                                    << "denyShareRadio" << false;
    QTest::newRow("public") << "makePublicRadio"
                            << "anonymousRadio" << false;
    QTest::newRow("anonymous") << "anonymousRadio"
                               << "makePublicRadio" << false;
}

void TestVoteForm::radioPairs()
{
    QFETCH(QString, clicked);
    QFETCH(QString, partner);
    QFETCH(bool, mostChoicesShown);
    ForceVoteWidget *form = newForm();
    // Without this the sharing radios would be hidden and the record would hold the fixed value
    // instead of theirs.
    form->setSharingChoiceVisible(true);
    auto *chosen = form->findChild<QRadioButton *>(clicked);
    auto *other = form->findChild<QRadioButton *>(partner);
    // Clicking the partner first makes sure that the next click really changes something, even for
    // a radio that is checked in a fresh form.
    other->click();
    chosen->click();
    QVERIFY(chosen->isChecked());
    QVERIFY(!other->isChecked());
    for (const char *name :
         { "maxNumberDescriptionLabel", "maxNumberWidget", "itemDescriptionLabel" })
        QCOMPARE(visibleInForm(form, name), mostChoicesShown);
    const VoteCreateData data = form->voteData();
    // States for each radio what the record must say when it is the checked one. Only the clicked
    // radio's entry is used. Multiple choice expects 2 because that is the single entry of the
    // list with two options.
    const QHash<QString, bool> expected {
        { "multiSelectRadio", data.voteType == 2 }, { "singleSelectRadio", data.voteType == 1 },
        { "everySeeRadio", data.voteResType == 1 }, { "votePeopleSeeRadio", data.voteResType == 0 },
        { "denyShareRadio", !data.sharingMode },    { "permitShareRadio", data.sharingMode },
        { "makePublicRadio", !data.anonYmous },     { "anonymousRadio", data.anonYmous },
    };
    // value() gives false for an unknown key, so a mistyped name in the table fails instead of
    // passing unnoticed.
    QVERIFY(expected.value(clicked));
}

void TestVoteForm::endTime_data()
{
    QTest::addColumn<int>("days"); // after today
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("invalid");
    QTest::newRow("today, an earlier hour") << 0 << 13 << 35 << true;
    QTest::newRow("today, the current minute") << 0 << 14 << 35 << true;
    QTest::newRow("today, the next minute") << 0 << 14 << 36 << false;
    QTest::newRow("tomorrow, an earlier hour") << 1 << 3 << 0 << false;
}

void TestVoteForm::endTime()
{
    QFETCH(int, days);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(bool, invalid);
    ForceVoteWidget *form = newForm();
    // Title and options are complete, so the end time alone decides whether the launch goes
    // through.
    fill(form, QStringLiteral("Lunch"), { "Rice", "Noodles" });
    // The date is set in the calendar's edit, and the form must copy it into the text field that
    // shows it.
    part<QDateEdit>(form, "dateEditnext_2")->setDate(kFormNow.date().addDays(days));
    QCOMPARE(part<CLineEditEx>(form, "lineEdit_4")->text(),
             kFormNow.date().addDays(days).toString(QStringLiteral("yyyy-MM-dd")));
    // Entries are picked by index. Both lists start at 00 without gaps, so the index equals the
    // hour or the minute.
    choose(part<ComboboxEx>(form, "hourCombo"), hour);
    choose(part<ComboboxEx>(form, "minuteCombo"), minute);
    QCOMPARE(visibleInForm(form, "widget_9"), invalid);
    QCOMPARE(visibleInForm(form, "label_14"), invalid);
    QCOMPARE(part<QLabel>(form, "label_14")->text(),
             invalid ? ForceVoteWidget::tr("voteEndTimeInvalid") : QString());

    form->slot_forceVote();
    // A launch creates the request object as a child of the form. Finding none proves that the
    // invalid time stopped the launch before any request was set up.
    QCOMPARE(form->findChild<HttpVote *>() != nullptr, !invalid);
    if (invalid) {
        // An invalid time does not disable the button; it is refused only when the launch is
        // tried.
        QVERIFY(launchEnabled(form));
        // A valid choice hides the row again.
        choose(part<ComboboxEx>(form, "hourCombo"), 15);
        QVERIFY(!visibleInForm(form, "widget_9"));
        QVERIFY(part<QLabel>(form, "label_14")->text().isEmpty());
    }
}

// Chinese and Japanese get a calendar in their own language; every other value, an empty one or
// none at all gives English. The "-" stands for leaving the setting out of the file.
void TestVoteForm::calendarLocale_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("calendarLanguage");
    QTest::newRow("zh_CN") << "zh_CN" << int(QLocale::Chinese);
    QTest::newRow("zh_TW") << "zh_TW" << int(QLocale::Chinese);
    QTest::newRow("ja") << "ja" << int(QLocale::Japanese);
    QTest::newRow("uk") << "uk" << int(QLocale::English);
    QTest::newRow("empty") << "" << int(QLocale::English);
    QTest::newRow("fr") << "fr" << int(QLocale::English);
    QTest::newRow("no setting") << "-" << int(QLocale::English);
}

void TestVoteForm::calendarLocale()
{
    QFETCH(QString, language);
    QFETCH(int, calendarLanguage);
    // Must happen before the form is created, which is when the calendar gets its language. The
    // QSettings object ends with the block, and its destructor writes the value to the file.
    if (language != QLatin1String("-")) {
        QSettings ini(UserSettingData::instance()->strNewIMInfoIni, QSettings::IniFormat);
        ini.setValue(QStringLiteral("languageSetting/language"), language);
    }
    ForceVoteWidget *form = newForm();
    const QLocale locale = part<QDateEdit>(form, "dateEditnext_2")->calendarWidget()->locale();
    // Only the language is compared, so zh_CN and zh_TW pass with the same value; the script or
    // country is not tested.
    QCOMPARE(int(locale.language()), calendarLanguage);
}

void TestVoteForm::sharing()
{
    ForceVoteWidget *form = newForm();
    // Hidden: the fixed value, whatever the radios show.
    for (bool fixed : { true, false }) {
        form->setFixedSharing(fixed);
        for (const char *radio : { "denyShareRadio", "permitShareRadio" }) {
            // Both radios are clicked under each fixed value, so the record would differ in one of
            // the two cases if it followed the radios.
            part<QRadioButton>(form, radio)->click();
            QCOMPARE(form->voteData().sharingMode, fixed);
        }
    }
    QVERIFY(!visibleInForm(form, "shareModeWidget"));

    // Leaves "deny" checked while the row is hidden. Making the row visible must discard that and
    // start from "permit"; from then on the radios decide and no longer the fixed value, which the
    // loop left at false.
    part<QRadioButton>(form, "denyShareRadio")->click();
    form->setSharingChoiceVisible(true);
    QVERIFY(visibleInForm(form, "shareModeWidget"));
    QVERIFY(part<QRadioButton>(form, "permitShareRadio")->isChecked());
    QVERIFY(!part<QRadioButton>(form, "denyShareRadio")->isChecked());
    QCOMPARE(form->voteData().sharingMode, true);
    part<QRadioButton>(form, "denyShareRadio")->click();
    QCOMPARE(form->voteData().sharingMode, false);
}

void TestVoteForm::builtRecord()
{
    ForceVoteWidget *form = newForm();
    form->setRoomId(QStringLiteral("room-7@muc.tovane.test"));
    form->slot_addChoice();
    // The blanks around the title are there to be trimmed; the expected title below has none.
    fill(form, QStringLiteral("  Team lunch "), { "Rice", "Noodles", "Soup" });
    part<QRadioButton>(form, "everySeeRadio")->click();
    part<QRadioButton>(form, "makePublicRadio")->click();
    VoteCreateData data = form->voteData();
    QCOMPARE(data.voteTitle, QStringLiteral("Team lunch"));
    QCOMPARE(data.voteType, 1);
    QCOMPARE(int(data.voteResType), 1);
    QCOMPARE(data.anonYmous, false);
    // The sharing row is hidden and no fixed value was set, so the default false is sent although
    // "permit" is the checked radio in a fresh form.
    QCOMPARE(data.sharingMode, false);
    QCOMPARE(data.voteSubType, 0);
    QCOMPARE(data.roomId, QStringLiteral("room-7@muc.tovane.test"));
    QCOMPARE(data.options.size(), 3);
    const QStringList titles { "Rice", "Noodles", "Soup" };
    // The options keep the order of the editors. Ids, vote counts and the selected mark stay empty
    // in a new vote.
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(data.options[index].title, titles[index]);
        QVERIFY(data.options[index].objectId.isEmpty());
        QVERIFY(data.options[index].optionId.isEmpty());
        QCOMPARE(data.options[index].selectNum, 0);
        QVERIFY(!data.options[index].optionSelect);
    }

    // One uploaded picture anywhere makes it a picture vote.
    HttpResponseData uploaded;
    uploaded.fileId = QStringLiteral("obj-soup");
    // Calling the slot directly stands in for a finished upload; the file id of the response
    // becomes the option's object id.
    editors(form)[2]->slot_uploadPictureDone(uploaded);
    data = form->voteData();
    QCOMPARE(data.voteSubType, 1);
    QCOMPARE(data.options[2].objectId, QStringLiteral("obj-soup"));
    // The picture belongs to the third option only, although the sub type changes for the whole
    // vote.
    QVERIFY(data.options[0].objectId.isEmpty());
}

// Markup characters must reach the record unchanged, neither stripped as tags nor escaped to
// entities.
void TestVoteForm::textAsTyped()
{
    ForceVoteWidget *form = newForm();
    fill(form, QStringLiteral("<b>Lunch</b>"), { "<i>Rice</i>", "a & b" });
    const VoteCreateData data = form->voteData();
    QCOMPARE(data.voteTitle, QStringLiteral("<b>Lunch</b>"));
    QCOMPARE(data.options[0].title, QStringLiteral("<i>Rice</i>"));
    QCOMPARE(data.options[1].title, QStringLiteral("a & b"));
}

void TestVoteForm::dragging()
{
    ForceVoteWidget *form = newForm();
    form->move(100, 100);
    form->show();
    // The position is read only after the window is on screen, because it may still change until
    // then.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QPoint start = form->pos();
    const QPoint grip(200, 10);
    // Sends the event straight to the form, past any child under the pointer. The global position
    // is worked out at the moment of sending, so it fits wherever the form stands by then.
    auto send = [&](QEvent::Type type, const QPoint &local, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, form->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(form, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    // The window follows the pointer by the same distance: from (100, 100), a move of (30, 40)
    // should lead to (130, 140).
    send(QEvent::MouseMove, grip + QPoint(30, 40), Qt::NoButton, Qt::LeftButton);
    QTRY_COMPARE(form->pos(), start + QPoint(30, 40));
    // A move that would put the window at (0, 0) leaves it where it is.
    const QPoint before = form->pos();
    // The pointer at the grip's offset from the window's corner.
    QMouseEvent toOrigin(QEvent::MouseMove, QPoint(), grip, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
    // The pointer's global position here is (200, 10) and the grip sits at (200, 10) inside the
    // window, so following it would give exactly (0, 0).
    QApplication::sendEvent(form, &toOrigin);
    QCOMPARE(form->pos(), before);
    send(QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    // After the release no button is held, so a move must not shift the window.
    send(QEvent::MouseMove, grip + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    // A short wait, so that a move carried out late through the event loop would still be noticed.
    QTest::qWait(20);
    QCOMPARE(form->pos(), before);
    // The right button does not start a drag.
    send(QEvent::MouseButtonPress, grip, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, grip + QPoint(50, 0), Qt::NoButton, Qt::RightButton);
    QTest::qWait(20);
    QCOMPARE(form->pos(), before);
}

// The scroll bar's look changes when the pointer enters or leaves the scroll area, not the bar
// itself. sendEvent() returns after the event was handled, so the sheet can be compared at once.
void TestVoteForm::scrollBarSheets()
{
    ForceVoteWidget *form = newForm();
    auto *area = part<QScrollArea>(form, "scrollArea");
    QCOMPARE(area->styleSheet(), QStringLiteral("QScrollArea{background:transparent;border:0px;}"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(area, &enter);
    QCOMPARE(area->verticalScrollBar()->styleSheet(), SCROLLBAR_STYLE_ENTER);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(area, &leave);
    QCOMPARE(area->verticalScrollBar()->styleSheet(), SCROLLBAR_STYLE_LEAVE);
}

// One row per control: its object name and the caption it must show once the Chinese translation
// is installed. For "lineEdit" the text is the placeholder.
void TestVoteForm::captionsAfterLanguageChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << "titleLabel"
                           << "发起投票";
    QTest::newRow("title row") << "titleLabel_2"
                               << "投票标题：";
    QTest::newRow("options") << "label"
                             << "投票选项：";
    QTest::newRow("add") << "addChoiceBtn"
                         << "添加选项";
    QTest::newRow("mode") << "voteModelLabel"
                          << "投票方式：";
    QTest::newRow("single") << "singleSelectRadio"
                            << "单选";
    QTest::newRow("multiple") << "multiSelectRadio"
                              << "多选";
    QTest::newRow("most") << "maxNumberDescriptionLabel"
                          << "最多选";
    QTest::newRow("item") << "itemDescriptionLabel"
                          << "项";
    QTest::newRow("end") << "label_5"
                         << "截止时间：";
    QTest::newRow("result") << "label_6"
                            << "投票结果：";
    QTest::newRow("voters see") << "votePeopleSeeRadio"
                                << "仅投票人可见";
    QTest::newRow("everybody sees") << "everySeeRadio"
                                    << "所有人可见";
    QTest::newRow("sharing") << "label_7"
                             << "分享方式：";
    QTest::newRow("permit") << "permitShareRadio"
                            << "允许分享";
    QTest::newRow("deny") << "denyShareRadio"
                          << "禁止分享";
    QTest::newRow("launch") << "forceVoteBtn"
                            << "发起投票";
    QTest::newRow("cancel") << "btnCancel"
                            << "取消";
    QTest::newRow("placeholder") << "lineEdit"
                                 << "请输入投票标题（30字以内）";
    QTest::newRow("failure") << "label_13"
                             << "投票发布失败，请重试";
    QTest::newRow("hour") << "labHour"
                          << "时";
    QTest::newRow("minute") << "labMinute"
                            << "分";
    QTest::newRow("privacy") << "labPrivate"
                             << "投票隐私：";
    QTest::newRow("public") << "makePublicRadio"
                            << "公开";
    QTest::newRow("anonymous") << "anonymousRadio"
                               << "匿名";
    QTest::newRow("choice count") << "labChoiceCount"
                                  << "最多可添加50个选项";
}

void TestVoteForm::captionsAfterLanguageChange()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    ForceVoteWidget *form = newForm();
    QWidget *control = form->findChild<QWidget *>(name);
    QVERIFY(control);
    // Reads the caption by the control's type. A type not listed here gives an empty string, which
    // then fails the comparison with the expected text.
    auto captionOf = [&]() -> QString {
        if (auto *label = qobject_cast<QLabel *>(control))
            return label->text();
        if (auto *radio = qobject_cast<QRadioButton *>(control))
            return radio->text();
        if (auto *button = qobject_cast<PushButtonEx *>(control))
            return button->text();
        if (auto *edit = qobject_cast<CLineEditEx *>(control))
            return edit->lineEdit()->placeholderText();
        if (auto *iconButton = qobject_cast<CPushButtonIconEx *>(control))
            return iconButton->text();
        return QString();
    };
    // The caption must differ beforehand; otherwise a text fixed in Chinese would pass without
    // reacting to the change at all.
    QVERIFY(captionOf() != text);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
    // The application posts the language change to every widget.
    QCoreApplication::installTranslator(&translator);
    // The change reaches the widgets as posted events, so the new caption appears only once the
    // event loop has run.
    QTRY_COMPARE(captionOf(), text);
    QCOMPARE(form->windowTitle(), QStringLiteral("发起投票"));
    // Taking the translator out again checks the way back too, and later tests start with the
    // original captions.
    QCoreApplication::removeTranslator(&translator);
    QTRY_VERIFY(captionOf() != text);
}

void TestVoteForm::shortCaptionsKeepTheirLine()
{
    // "投票选项：" is a short caption: it must not wrap onto two lines.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    // Created after the translator is installed, so the label is laid out with the Chinese caption
    // from the start.
    ForceVoteWidget *form = newForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto *caption = part<QLabel>(form, "label");
    // Compares the label's laid-out width with what the text needs on a single line; a narrower
    // label would have to wrap or cut it. The message gives the actual width.
    QVERIFY2(caption->width() >= caption->fontMetrics().horizontalAdvance(caption->text()),
             qPrintable(QStringLiteral("%1 px for \"%2\"").arg(caption->width()).arg(caption->text())));
    QCoreApplication::removeTranslator(&translator);
}

TOVANE_TEST_MAIN(TestVoteForm, QApplication)
#include "tst_vote_form.moc"
