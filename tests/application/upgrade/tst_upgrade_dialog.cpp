// The new-version dialog as its callers run it: header and title per mode,
// the version badge and the upgrade button's size, the change log's scrolling,
// the tip row and button widths per language, the buttons' answers, Escape,
// dragging, and the factor-2 layout in a child.
#include "childprocess.h"
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "dialogs/upgradedialog.h"
#include "modaldialogcloser.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <functional>

namespace {

using ControlsTestKit::setLanguage;

// Finds a part by type and object name. The warning names a missing part, because the callers use
// the pointer straight away.
template<typename T> T *dialogPart(QWidget *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no %s in the dialog", name);
    return found;
}

// Runs the dialog with `act` applied once it shows; its answer.
int runWith(UpgradeDialog &dialog, const std::function<void(QDialog *)> &act)
{
    // Must be in place before execChoice(), which returns only when the dialog has been answered.
    ModalDialogCloser closer(act);
    return dialog.execChoice();
}

} // namespace

// The dialog at DPI factor 2: args the mode. Prints the scaled sizes.
TOVANE_CHILD_CASE(factorTwo)
{
    // The case runs in a process of its own and so needs its own context; the one in the test
    // class does not exist here.
    auto context = ControlsTestKit::installContext();
    // Without an argument value(0) gives an empty string, which toInt() turns into 0, the normal
    // mode.
    UpgradeDialog dialog(args.value(0).toInt());
    dialog.setVersion(QStringLiteral("5.45.0.0"));
    dialog.setUpdateSize(12345678);
    dialog.show();
    // The layout has settled only after the showing and an event loop turn; sizes read earlier
    // would not be the final ones.
    QApplication::processEvents();
    // The lines have the form key=value, which factorTwo() in the parent reads back by key.
    std::printf("top=%dx%d\n", dialogPart<QWidget>(&dialog, "topWidget")->width(),
                dialogPart<QWidget>(&dialog, "topWidget")->height());
    std::printf("tip=%d\n", dialogPart<QWidget>(&dialog, "widget_2")->height());
    std::printf("upgrade=%dx%d\n", dialogPart<QPushButton>(&dialog, "btnUpgrade")->width(),
                dialogPart<QPushButton>(&dialog, "btnUpgrade")->height());
    std::printf("desc=%d\n", dialogPart<QLabel>(&dialog, "lblDesc")->width());
    std::fflush(stdout);
    return 0;
}

class TestUpgradeDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void modes_data();
    void modes();
    void versionBadge_data();
    void versionBadge();
    void updateSize_data();
    void updateSize();
    void longLogScrollsVerticallyOnly();
    void languages_data();
    void languages();
    void onlyTheUpgradeButtonLeft();
    void noReminderHolder_data();
    void noReminderHolder();
    void buttons_data();
    void buttons();
    void escapeAnswersClosed();
    void dragInTheBand();
    void modalAndOnTop();
    void factorTwo();

private:
    std::shared_ptr<AppContext> m_context;
    QTranslator m_chinese;
};

void TestUpgradeDialog::initTestCase()
{
    m_context = ControlsTestKit::installContext();
    QVERIFY(m_chinese.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_chinese);
}

void TestUpgradeDialog::init()
{
    // languages() leaves another language set, so each test and each row starts again from
    // Chinese.
    setLanguage(QStringLiteral("zh_CN"));
}

void TestUpgradeDialog::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("title");
    QTest::newRow("normal") << 0 << "upgrade-formal.png"
                            << "发现新版本";
    QTest::newRow("gray") << 1 << "upgrade-grayscale.png"
                          << "发现灰度版本";
    QTest::newRow("beta") << 2 << "upgrade-beta.png"
                          << "发现Beta版本";
    // Modes outside 0 to 2, including negative ones, fall back to the picture and title of a
    // normal version.
    QTest::newRow("other mode") << 3 << "upgrade-formal.png"
                                << "发现新版本";
    QTest::newRow("negative mode") << -1 << "upgrade-formal.png"
                                   << "发现新版本";
}

void TestUpgradeDialog::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, picture);
    QFETCH(QString, title);
    UpgradeDialog dialog(mode);
    QCOMPARE(dialogPart<QLabel>(&dialog, "lblVersionTip")->text(), title);
    // The header picture is set through the style sheet, so its path there tells which one is
    // used.
    QVERIFY2(dialogPart<QWidget>(&dialog, "topWidget")
                 ->styleSheet()
                 .contains(QStringLiteral("Resources/images/Upgrade/") + picture),
             qPrintable(dialogPart<QWidget>(&dialog, "topWidget")->styleSheet()));
    // The window title stays the same in each mode; only the title inside the dialog changes.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("软件升级"));
    // The header picture is drawn at the header's size.
    QCOMPARE(QImage(QStringLiteral("Resources/images/Upgrade/") + picture).size(), QSize(382, 155));
}

void TestUpgradeDialog::versionBadge_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shown");
    QTest::newRow("version") << "5.44.3.0"
                             << "PCv5.44.3.0";
    // An empty version leaves the bare prefix instead of hiding the badge.
    QTest::newRow("empty") << ""
                           << "PCv";
}

void TestUpgradeDialog::versionBadge()
{
    QFETCH(QString, version);
    QFETCH(QString, shown);
    UpgradeDialog dialog(0);
    dialog.setVersion(version);
    QCOMPARE(dialogPart<QLabel>(&dialog, "lblVersionNo")->text(), shown);
}

void TestUpgradeDialog::updateSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << qint64(0) << "立即升级 0B";
    // The last value still shown in bytes; one more switches to KB.
    QTest::newRow("1023") << qint64(1023) << "立即升级 1023B";
    // A whole number appears without a decimal place: 1024 / 1024 gives "1KB", not "1.0KB".
    QTest::newRow("1024") << qint64(1024) << "立即升级 1KB";
    // Units are steps of 1024 and the number is rounded to one decimal place: 12345678 / 1048576 =
    // 11.77, shown as 11.8.
    QTest::newRow("12345678") << qint64(12345678) << "立即升级 11.8MB";
    // 1610612736 / 1073741824 is exactly 1.5. The value is passed as qint64, so sizes beyond the
    // range of int fit too.
    QTest::newRow("1.5 GiB") << qint64(1610612736) << "立即升级 1.5GB";
}

void TestUpgradeDialog::updateSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    UpgradeDialog dialog(0);
    dialog.setUpdateSize(bytes);
    QCOMPARE(dialogPart<QPushButton>(&dialog, "btnUpgrade")->text(), shown);
}

void TestUpgradeDialog::longLogScrollsVerticallyOnly()
{
    UpgradeDialog dialog(0);
    QStringList lines;
    // Forty lines, each long enough to wrap, are far more than the area of 72 pixels can show.
    for (int i = 0; i < 40; ++i)
        lines
            << QStringLiteral(
                   "%1. 修复了消息在弱网络下偶尔重复发送的问题，并且改进了很长很长的一行文字的换行")
                   .arg(i);
    lines << QString(300, QLatin1Char('W')); // one word wider than the area
    dialog.setDescription(lines.join(QLatin1Char('\n')));
    dialog.show();
    QApplication::processEvents();
    auto *area = dialogPart<QScrollArea>(&dialog, "scrollArea");
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    QVERIFY(area->verticalScrollBar()->isVisible());
    // A maximum of 0 means there is nothing to scroll sideways, even with the long word of 300
    // letters.
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    // The area keeps its height; the window does not grow with the log.
    QCOMPARE(area->height(), 72);
    QCOMPARE(dialog.height(), 301 + 8);
}

void TestUpgradeDialog::languages_data()
{
    // The height of the tip row depends on language and mode together: Ukrainian gets the tall 62
    // for gray only, Japanese for normal and gray. The last column says whether the no-reminder
    // button must be wider than in Chinese.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("tipRow");
    QTest::addColumn<bool>("wider");
    QTest::newRow("uk normal") << "uk" << 0 << 34 << true;
    QTest::newRow("uk gray") << "uk" << 1 << 62 << true;
    QTest::newRow("uk beta") << "uk" << 2 << 34 << true;
    QTest::newRow("ja normal") << "ja" << 0 << 62 << true;
    QTest::newRow("ja gray") << "ja" << 1 << 62 << true;
    QTest::newRow("ja beta") << "ja" << 2 << 34 << true;
    QTest::newRow("zh_CN gray") << "zh_CN" << 1 << 34 << false;
    QTest::newRow("zh_TW normal") << "zh_TW" << 0 << 34 << false;
}

void TestUpgradeDialog::languages()
{
    QFETCH(QString, language);
    QFETCH(int, mode);
    QFETCH(int, tipRow);
    QFETCH(bool, wider);
    int plainWidth = 0;
    {
        // The reference dialog is measured while init()'s Chinese is still set, in the same mode,
        // and is gone before the language changes.
        UpgradeDialog plain(mode);
        plain.show();
        QApplication::processEvents();
        plainWidth = dialogPart<QPushButton>(&plain, "btnNeverTip")->width();
    }
    setLanguage(language);
    UpgradeDialog dialog(mode);
    dialog.show();
    QApplication::processEvents();
    QCOMPARE(dialogPart<QWidget>(&dialog, "widget_2")->height(), tipRow);
    const int width = dialogPart<QPushButton>(&dialog, "btnNeverTip")->width();
    // Longer texts must gain at least 20 pixels over Chinese, so a stray pixel or two does not
    // pass as a wider button. The two Chinese variants must match exactly.
    if (wider)
        QVERIFY2(width >= plainWidth + 20,
                 qPrintable(QStringLiteral("%1 %2").arg(width).arg(plainWidth)));
    else
        QCOMPARE(width, plainWidth);
    // The title fits its row.
    auto *title = dialogPart<QLabel>(&dialog, "lblVersionTip");
    // Only a title that wraps has to pass the height test, which allows one pixel for rounding.
    QVERIFY(title->heightForWidth(title->width()) <= title->height() + 1 || !title->wordWrap());
}

void TestUpgradeDialog::onlyTheUpgradeButtonLeft()
{
    UpgradeDialog dialog(0);
    // The same two parts are hidden as for a forced update, where upgrading is the only answer
    // left.
    dialog.setCloseButtonVisible(false);
    dialog.setNoRemindVisible(false);
    dialog.show();
    QApplication::processEvents();
    QStringList visible;
    // Goes through all push buttons of the dialog, so a button added later that stays visible here
    // fails the test.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->isVisible())
            visible << button->objectName();
    }
    QCOMPARE(visible, QStringList { "btnUpgrade" });
}

void TestUpgradeDialog::noReminderHolder_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

// The no-reminder button goes with its holder, gap included: what is left of
// the button row sits centred under the change log.
void TestUpgradeDialog::noReminderHolder()
{
    QFETCH(bool, shown);
    UpgradeDialog dialog(0);
    dialog.setNoRemindVisible(shown);
    dialog.show();
    QApplication::processEvents();
    auto *holder = dialogPart<QWidget>(&dialog, "widget");
    auto *never = dialogPart<QPushButton>(&dialog, "btnNeverTip");
    auto *upgrade = dialogPart<QPushButton>(&dialog, "btnUpgrade");
    auto *bottom = dialogPart<QWidget>(&dialog, "bottomWidget");
    // isVisibleTo checks the holder's own setting, the next line whether the button really shows
    // on screen.
    QCOMPARE(holder->isVisibleTo(&dialog), shown);
    QCOMPARE(never->isVisible(), shown);
    // The visible row begins at the holder, or at the upgrade button once the holder is gone.
    const int left
        = (shown ? holder : static_cast<QWidget *>(upgrade))->mapTo(bottom, QPoint()).x();
    // Both edges are mapped into bottomWidget, because the buttons may have different parents and
    // their own x values could not be compared.
    const int right = upgrade->mapTo(bottom, QPoint(upgrade->width(), 0)).x();
    // A centred row has equal margins, so left and right add up to the width: 50 and 332 in a row
    // 382 wide. A difference of 2 in the sum is a shift of one pixel.
    QVERIFY2(qAbs((left + right) - bottom->width()) <= 2,
             qPrintable(QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(bottom->width())));
}

void TestUpgradeDialog::buttons_data()
{
    // The answers of execChoice(): 0 closed, 1 no reminder, 2 upgrade.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("choice");
    QTest::newRow("close") << "btnClose" << 0;
    QTest::newRow("no reminder") << "btnNeverTip" << 1;
    QTest::newRow("upgrade") << "btnUpgrade" << 2;
}

void TestUpgradeDialog::buttons()
{
    QFETCH(QString, button);
    QFETCH(int, choice);
    UpgradeDialog dialog(1);
    const int answer = runWith(dialog, [&](QDialog *shown) {
        // Makes sure that the modal window found is the one under test, before a click goes to it.
        QVERIFY(shown == &dialog);
        QTest::mouseClick(shown->findChild<QPushButton *>(button), Qt::LeftButton);
    });
    QCOMPARE(answer, choice);
    QVERIFY(!dialog.isVisible());
}

void TestUpgradeDialog::escapeAnswersClosed()
{
    UpgradeDialog dialog(0);
    const int answer
        = runWith(dialog, [](QDialog *shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    // Escape counts as closing, the same 0 as btnClose, and never as a choice to skip the version.
    QCOMPARE(answer, 0);
}

void TestUpgradeDialog::dragInTheBand()
{
    UpgradeDialog dialog(0);
    dialog.move(100, 100);
    dialog.show();
    QApplication::processEvents();
    const QPoint start = dialog.pos();
    // The press has to land in the band near the top that drags the window; the moves after it are
    // measured from this point.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(50, 20));
    // Sent by hand with the left button marked as held, since the drag is tested with the button
    // down.
    QMouseEvent move(QEvent::MouseMove, QPoint(80, 60), dialog.mapToGlobal(QPoint(80, 60)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(80, 60));
    // From (50, 20) to (80, 60) the pointer goes 30 right and 40 down, and the window goes with
    // it.
    QCOMPARE(dialog.pos(), start + QPoint(30, 40));
    // After the release, moves no longer drag.
    QMouseEvent later(QEvent::MouseMove, QPoint(10, 10), dialog.mapToGlobal(QPoint(10, 10)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &later);
    QCOMPARE(dialog.pos(), start + QPoint(30, 40));
}

void TestUpgradeDialog::modalAndOnTop()
{
    UpgradeDialog dialog(0);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    // Without a parent nothing else deletes the dialog, so it belongs to the code that creates it,
    // here the stack.
    QVERIFY(!dialog.parent());
}

void TestUpgradeDialog::factorTwo()
{
    // The child inherits the environment, so the value is set before it starts. 192 against the
    // usual 96 gives the factor 2.
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("factorTwo"), { "0" });
    // Put back before the first check, because a failing QVERIFY leaves the function at once and
    // would pass the 192 on to later code.
    qputenv("TOVANE_DPI", "96");
    // Checked before the exit code, so that a crash is reported with the child's own error output.
    QVERIFY2(!result.crashed, result.standardError.constData());
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // Twice the plain sizes: the header of 382x155 becomes 764x310, and the tip row of 34 becomes
    // 68.
    QCOMPARE(values.value("top"), QStringLiteral("764x310"));
    QCOMPARE(values.value("tip"), QStringLiteral("68"));
    QCOMPARE(values.value("upgrade"), QStringLiteral("216x52"));
    QCOMPARE(values.value("desc"), QStringLiteral("612"));
}

TOVANE_TEST_MAIN(TestUpgradeDialog, QApplication)
#include "tst_upgrade_dialog.moc"
