/*
 * Puts BaseDialogEx through simulated clicks and keys and checks the result code of each way to
 * end it, the widgets its flag bits show, its sizes, the default button and the copy link. Tests
 * that run the dialog go through runModal(), which queues the user's action before the dialog's
 * own event loop starts; the others build a dialog, query it unopened and delete it. Widgets are
 * reached by object name through control() and innerOf(). Sizes at a DPI factor of two are
 * measured in a child process, which prints them for the parent to compare.
 */
#include "basedialogex.h"
#include "ciconbuttonex.h"
#include "controlstestkit.h"
#include "pushbuttonex.h"
#include "testmain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace ControlsTestKit;

namespace {

// The dialog's own control of that name (the title-bar group holds buttons of
// the same names).
QWidget *control(QWidget *dialog, const char *name)
{
    // The search goes by class as well as by name, so a widget of another class with the same name
    // is passed over. A name that none of the three classes carries gives null.
    QWidget *found = dialog->findChild<PushButtonEx *>(QLatin1String(name));
    if (!found)
        found = dialog->findChild<CIconButtonEx *>(QLatin1String(name));
    if (!found)
        found = dialog->findChild<QCheckBox *>(QLatin1String(name));
    return found;
}

// control() finds the outer widget; the QPushButton inside it is what takes clicks and holds the
// text, style sheet and default state. Gives null when the name is unknown or the widget has no
// push button in it, as with the check box.
QPushButton *innerOf(QWidget *dialog, const char *name)
{
    QWidget *outer = control(dialog, name);
    return outer ? outer->findChild<QPushButton *>() : nullptr;
}

void clickButton(QWidget *dialog, const char *name)
{
    QPushButton *button = innerOf(dialog, name);
    // A failing QVERIFY2 leaves only this helper, and the caller runs on. The button's name
    // becomes the failure message.
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs the dialog modally; `act` finds it as the active modal window and ends it.
int runModal(BaseDialogEx *dialog, const std::function<void(QWidget *)> &act)
{
    // A zero timer fires only once an event loop runs, so it has to be queued before execDialog()
    // blocks; it then runs inside the dialog's loop. `act` must end the dialog, or execDialog()
    // does not return.
    QTimer::singleShot(0, [act] {
        QWidget *running = QApplication::activeModalWidget();
        if (running)
            act(running);
    });
    return dialog->execDialog();
}

} // namespace

// Child side of sizesAtFactorTwo(). Prints one key=value line per type, such as size180=576x316
// when the parent has set 192 DPI.
TOVANE_CHILD_CASE(scaledSizes)
{
    Q_UNUSED(args);
    const auto context = installContext();
    for (int type : {180, 190, 200, 260, 275}) {
        auto *dialog = new BaseDialogEx(nullptr, QStringLiteral("t"), QStringLiteral("c"), type, 14, 0);
        printf("size%d=%dx%d\n", type, dialog->width(), dialog->height());
        delete dialog;
    }
    return 0;
}

class TestBaseDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void results_data();
    void results();
    void editTextIsTrimmed();
    void visibleButtons_data();
    void visibleButtons();
    void sizes_data();
    void sizes();
    void sizesAtFactorTwo();
    void longPromptGrows();
    void defaultButtons();
    void copyLink_data();
    void copyLink();

private:
    // This fixture's share of the application context, taken before each data row and given up
    // after it.
    std::shared_ptr<AppContext> m_context;
};

void TestBaseDialog::init()
{
    m_context = installContext();
}

// Qt Test calls this after a failed row too, so the reference is not carried into the next one.
void TestBaseDialog::cleanup()
{
    m_context.reset();
}

// Each row gives the flags, the user's action, the delete setting, the result wanted and whether
// the object outlives the run. The flag bits are those listed at visibleButtons_data().
void TestBaseDialog::results_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("deleteOnAccept");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("alive");

    QTest::newRow("OK") << 14 << "ok" << false << 1 << true;
    // The check box turns the result of OK from 1 into 3, but only when bit 32 shows it: the next
    // row checks the same box while it is hidden and still expects 1.
    QTest::newRow("OK with the box shown and checked") << (14 | 32) << "tickAndOk" << false << 3 << true;
    QTest::newRow("OK with the box hidden but checked in code") << 14 << "tickAndOk" << false << 1 << true;
    QTest::newRow("Ignore") << (6 | 16) << "ignore" << false << 2 << true;
    QTest::newRow("Escape") << 14 << "escape" << false << 0 << true;
    QTest::newRow("close glyph") << 14 << "closeGlyph" << false << 0 << true;
    QTest::newRow("Cancel") << 14 << "cancel" << false << 0 << true;
    QTest::newRow("Enter") << 14 << "enter" << false << 1 << true;
    // Repair gives 1 as OK does, yet the dialog is expected to be gone afterwards although
    // deleteOnAccept is false.
    QTest::newRow("Repair") << (2 | 64 | 16) << "repair" << false << 1 << false;
    QTest::newRow("OK with delete-on-accept") << 14 << "ok" << true << 1 << false;
}

void TestBaseDialog::results()
{
    QFETCH(int, flags);
    QFETCH(QString, action);
    QFETCH(bool, deleteOnAccept);
    QFETCH(int, expected);
    QFETCH(bool, alive);

    // QPointer turns null when the dialog is destroyed, so the pointer can still be tested after a
    // run that deleted its object.
    QPointer<BaseDialogEx> dialog
        = new BaseDialogEx(nullptr, QStringLiteral("tip"), QStringLiteral("Continue?"), 180, flags, 0);
    dialog->setDeleteOnAccept(deleteOnAccept);
    const int result = runModal(dialog, [action](QWidget *running) {
        if (action == QLatin1String("ok")) {
            clickButton(running, "m_btnOk");
        } else if (action == QLatin1String("tickAndOk")) {
            // Checked in code rather than by a click, so the same step serves the row where the
            // box is hidden.
            running->findChild<QCheckBox *>(QStringLiteral("m_checkBox"))->setChecked(true);
            clickButton(running, "m_btnOk");
        } else if (action == QLatin1String("ignore")) {
            clickButton(running, "m_btnIgnore");
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(running, Qt::Key_Escape);
        } else if (action == QLatin1String("closeGlyph")) {
            clickButton(running, "btnClose");
        } else if (action == QLatin1String("cancel")) {
            clickButton(running, "m_btnCancle");
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(running, Qt::Key_Return);
        } else if (action == QLatin1String("repair")) {
            clickButton(running, "m_btnRepair");
        }
    });
    QCOMPARE(result, expected);
    if (alive) {
        // Delivers pending deferred deletes now. Without this a deleteLater() still in the queue
        // would go unnoticed and the dialog would wrongly count as alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog.isNull());
        QVERIFY(!dialog->isVisible());
        delete dialog;
    } else {
        // The deletion may be deferred, so this keeps processing events until the pointer clears
        // or the wait times out.
        QTRY_VERIFY(dialog.isNull());
    }
}

void TestBaseDialog::editTextIsTrimmed()
{
    QPointer<BaseDialogEx> dialog = new BaseDialogEx(
        nullptr, QStringLiteral("changeGroupName"), QStringLiteral("groupNameColon"), 200, 14, 0);
    dialog->setInputLimit(10, true);
    // With its spaces the text has 8 characters, within the limit of 10, so the change to "team"
    // comes from trimming and not from a cut.
    dialog->setEditText(QStringLiteral("  team  "));
    const int result = runModal(dialog, [](QWidget *running) { clickButton(running, "m_btnOk"); });
    QCOMPARE(result, 1);
    QCOMPARE(dialog->m_strEditText, QStringLiteral("team"));
    delete dialog;
}

// Shows what each flag bit stands for: 1 btnMin, 2 btnClose, 4 m_btnOk, 8 m_btnCancle, 16
// m_btnIgnore, 32 m_checkBox, 64 m_btnRepair. So 14 is 2 + 4 + 8 and shows three of them. In these
// rows OK has the primary look when Cancel, Ignore or Repair stands beside it, and the secondary
// look when it is the only push button at the bottom.
void TestBaseDialog::visibleButtons_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("primaryOk");

    QTest::newRow("14") << 14 << QStringList{"btnClose", "m_btnOk", "m_btnCancle"} << true;
    QTest::newRow("6") << 6 << QStringList{"btnClose", "m_btnOk"} << false;
    QTest::newRow("4") << 4 << QStringList{"m_btnOk"} << false;
    QTest::newRow("Repair and Ignore") << (2 | 16 | 64 | 4)
                                       << QStringList{"btnClose", "m_btnOk", "m_btnIgnore", "m_btnRepair"}
                                       << true;
    QTest::newRow("with minimise and box") << (1 | 2 | 4 | 32)
                                           << QStringList{"btnMin", "btnClose", "m_btnOk", "m_checkBox"}
                                           << false;
}

void TestBaseDialog::visibleButtons()
{
    QFETCH(int, flags);
    QFETCH(QStringList, shown);
    QFETCH(bool, primaryOk);

    BaseDialogEx *dialog = new BaseDialogEx(nullptr, QStringLiteral("tip"), QStringLiteral("c"), 180, flags, 0);
    const QStringList all{"btnMin", "btnClose", "m_btnOk", "m_btnCancle", "m_btnIgnore", "m_checkBox", "m_btnRepair"};
    for (const QString &name : all) {
        QWidget *widget = control(dialog, qPrintable(name));
        // The widget has to exist whatever the flags are: one that is not wanted is hidden, not
        // left out.
        QVERIFY(widget);
        // isVisibleTo() tells whether the widget would show if the dialog did. isVisible() would
        // be false throughout, because the dialog is never opened here.
        QCOMPARE(widget->isVisibleTo(dialog), shown.contains(name));
    }
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("macMinMaxWidget"))->isVisibleTo(dialog));
    // Primary: the skin's primary background (type 0); otherwise the white secondary one.
    const QString okSheet = innerOf(dialog, "m_btnOk")->styleSheet();
    QCOMPARE(okSheet.startsWith(QLatin1String("QPushButton#btnEx{color:#ffffff;background-color:#34BB9C;")),
             primaryOk);
    delete dialog;
}

void TestBaseDialog::sizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::newRow("180") << 180 << QSize(288, 158);
    QTest::newRow("190") << 190 << QSize(288, 192);
    QTest::newRow("200") << 200 << QSize(288, 158);
    QTest::newRow("260") << 260 << QSize(548, 308);
    QTest::newRow("275") << 275 << QSize(243, 328);
}

void TestBaseDialog::sizes()
{
    QFETCH(int, type);
    QFETCH(QSize, size);
    BaseDialogEx *dialog = new BaseDialogEx(nullptr, QStringLiteral("t"), QStringLiteral("one line"), type, 14, 2);
    QCOMPARE(dialog->size(), size);
    // Equal minimum and maximum sizes pin the dialog, so the user cannot resize it.
    QCOMPARE(dialog->minimumSize(), size);
    QCOMPARE(dialog->maximumSize(), size);
    delete dialog;
}

// 192 DPI is twice the usual 96, so each side doubles: 288x158 becomes 576x316, and 548x308
// becomes 1096x616.
void TestBaseDialog::sizesAtFactorTwo()
{
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("scaledSizes"));
    // Put back before the first check, since a failing check returns at once and would leave 192
    // in the environment for the tests that follow.
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value(QStringLiteral("size180")), QStringLiteral("576x316"));
    QCOMPARE(values.value(QStringLiteral("size190")), QStringLiteral("576x384"));
    QCOMPARE(values.value(QStringLiteral("size200")), QStringLiteral("576x316"));
    QCOMPARE(values.value(QStringLiteral("size260")), QStringLiteral("1096x616"));
    QCOMPARE(values.value(QStringLiteral("size275")), QStringLiteral("486x656"));
}

void TestBaseDialog::longPromptGrows()
{
    const QString prompt = QStringLiteral(
        "The local database may be damaged. Repairing it keeps your messages; the program "
        "restarts when the repair has finished, which can take a few minutes.");
    BaseDialogEx *dialog = new BaseDialogEx(nullptr, QStringLiteral("tip"), prompt, 180, 14, 0);
    // A long prompt does not change the size at construction; the dialog grows only when
    // adjustPromptSize() is called, and then in height alone. Where the text wraps depends on the
    // font, so the new height is compared and not given as a number.
    QCOMPARE(dialog->height(), 158);
    dialog->adjustPromptSize();
    QCOMPARE(dialog->width(), 288);
    QVERIFY2(dialog->height() > 158, qPrintable(QString::number(dialog->height())));
    const int grown = dialog->height();
    dialog->setLineCount(6);
    QVERIFY(dialog->height() > grown);
    delete dialog;
}

void TestBaseDialog::defaultButtons()
{
    // Bit 4 is missing, so OK is hidden here, and yet setDefaultButton(4) below still makes it the
    // default.
    BaseDialogEx *dialog = new BaseDialogEx(nullptr, QStringLiteral("t"), QStringLiteral("c"), 180, 2 | 8 | 64, 0);
    QVERIFY(!innerOf(dialog, "m_btnCancle")->isDefault());
    // The first argument is the flag bit of the button. Besides the text, this call sets the size
    // of the outer widget and makes the button the default.
    dialog->setButtonText(8, QStringLiteral("Later"), QSize(80, 30));
    QCOMPARE(innerOf(dialog, "m_btnCancle")->text(), QStringLiteral("Later"));
    QVERIFY(innerOf(dialog, "m_btnCancle")->isDefault());
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("m_btnCancle"))->size(), QSize(80, 30));

    dialog->setDefaultButton(4);
    QVERIFY(innerOf(dialog, "m_btnOk")->isDefault());
    QVERIFY(!innerOf(dialog, "m_btnCancle")->isDefault());
    // Bit 64 gives Repair the focus but not the default state, which goes from OK back to Cancel.
    dialog->setDefaultButton(64);
    QCOMPARE(dialog->focusWidget(), dialog->findChild<QWidget *>(QStringLiteral("m_btnRepair")));
    QVERIFY(innerOf(dialog, "m_btnCancle")->isDefault());
    QVERIFY(!innerOf(dialog, "m_btnOk")->isDefault());
    delete dialog;
}

// All three spellings must be taken as the same link, so spaces around the address and a line feed
// within it may not matter.
void TestBaseDialog::copyLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("plain") << "http://copy";
    QTest::newRow("surrounding spaces") << "  http://copy ";
    QTest::newRow("line feed inside") << "http://\ncopy";
}

void TestBaseDialog::copyLink()
{
    QFETCH(QString, link);
    BaseDialogEx *dialog = new BaseDialogEx(nullptr, QStringLiteral("t"),
                                            QStringLiteral("<a href=\"http://copy\">copy</a>"), 180, 6, 0);
    dialog->setCopyText(QStringLiteral("someone@example.test"));
    // A known old value, so the check below cannot pass on text that an earlier row left in the
    // clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    auto *content = dialog->findChild<QLabel *>(QStringLiteral("m_labContent"));
    // Emitting the signal hands over the row's spelling of the link; a click would send the
    // address written in the label.
    emit content->linkActivated(link);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("someone@example.test"));
    QCOMPARE(content->text(), QStringLiteral("copymailAddressSuccess"));
    delete dialog;
}

TOVANE_TEST_MAIN(TestBaseDialog, QApplication)
#include "tst_base_dialog.moc"
