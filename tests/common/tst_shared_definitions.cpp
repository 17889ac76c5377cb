/*
 * Checks the shared style sheets, palette and sizes at factor 1 in this process and at factor 1.5
 * in fresh ones. The scale can't be changed here once the constants have their values, so child
 * processes are started with 144 dpi, given either by an environment variable or by the resources
 * of a private X display. Both run the same list of checks and answer by exit code. Separate probe
 * programs cover static objects that read the constants during start-up.
 */
#include "constants/shareddefinitions.h"
#include "constants/windowconstants.h"
#include "testmain.h"
#include "testpaths.h"
#include "xresources.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

namespace {

// The scroll-bar sheets as their pieces read, joined with palette colours.
QString enterSheetPieces()
{
    // The comparison is exact, so spaces and the order of rules count. The text is a second copy
    // of the sheet on purpose: a change to the constant has to be made here too.
    return QStringLiteral(
               "QScrollBar:vertical{border: 0px;width: 6px;margin: 0px 0 0px 0;background: "
               "transparent;}"
               "QScrollBar:vertical:hover{width: 6px;margin: 0px 0 0px 0; "
               "background-color:#e0e0e0;border-radius:3px;}"
               "QScrollBar::handle:vertical{background-color: #999999; border-radius:3px;width: "
               "6px;min-height: 40px;}")
        + QStringLiteral("QScrollBar::handle:vertical:hover{background-color:#7c7c7c;border-"
                         "radius:3px;width: 6px;min-height: 40px;}"
                         "QScrollBar::add-line:vertical{background: transparent;}"
                         "QScrollBar::sub-line:vertical{background: transparent;}"
                         "QScrollBar::up-arrow:vertical{background: transparent;}"
                         "QScrollBar::down-arrow:vertical{background: transparent;}"
                         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{background: "
                         "transparent;}");
}

// Built from the enter sheet with three replacements: other spacing in the first rule, a 12px
// bottom margin on hover and a transparent handle until hovered. replace() leaves the text alone
// when it finds no match, so an edit to the enter pieces must keep these search texts in step.
QString leaveSheetPieces()
{
    QString sheet = enterSheetPieces();
    sheet.replace(QStringLiteral("QScrollBar:vertical{border: 0px;width: 6px;margin: 0px 0 0px "
                                 "0;background: transparent;}"),
                  QStringLiteral("QScrollBar:vertical{ border: 0px; width: 6px; margin: 0px 0 0px "
                                 "0; background: transparent; }"));
    sheet.replace(QStringLiteral("margin: 0px 0 0px 0; background-color:#e0e0e0"),
                  QStringLiteral("margin: 0px 0 12px 0; background-color:#e0e0e0"));
    sheet.replace(QStringLiteral("QScrollBar::handle:vertical{background-color: #999999; "
                                 "border-radius:3px;"),
                  QStringLiteral("QScrollBar::handle:vertical{background: transparent;"
                                 "border-radius:3px;"));
    return sheet;
}

// What a process started at 144 dpi holds: sheets scaled once, sizes marked
// scaled at 1.5, the others as written. Exit code: the first failed check.
int checkScaledAtOnePointFive()
{
    const QString enter = SCROLLBAR_STYLE_ENTER;
    const QString leave = SCROLLBAR_STYLE_LEAVE;
    // The position in this list, counted from 1, is the exit code, so inserting a check renumbers
    // those after it. At 1.5 the bar's 6px becomes 9px, the handle's minimum of 40px becomes 60px
    // and the 12px margin 18px. The search for 13px is for a double scaling, as 9 times 1.5 is
    // 13.5. The two dialog sizes and the menu's 300px are among the values that must stay as
    // written.
    const struct
    {
        bool ok;
    } checks[] = {
        { CommonFun::getDpiScale() == 1.5 },
        { enter.contains(QStringLiteral("width: 9px")) && !enter.contains(QStringLiteral("6px")) },
        { enter.contains(QStringLiteral("min-height: 60px")) },
        { leave.contains(QStringLiteral("margin: 0px 0 18px 0")) && !leave.contains("13px") },
        { leave == CommonFun::scaleStyleSheetByDpi(leaveSheetPieces()) },
        { enter == CommonFun::scaleStyleSheetByDpi(enterSheetPieces()) },
        { CloudEmoticonManagerListViewConstants::COVER_X == 22 },
        { CloudEmoticonManagerListViewConstants::BUTTON_WIDTH == 75 },
        { MultiCompanyListViewConstants::ROW_HEIGHT == 75 },
        { CPushButtonIconExConstants::ICON_SIZE == QSize(30, 30) },
        { SmallMsgBoxConstants::ROW_PICTURE_RECT == QRect(10, 2, 26, 26) },
        { BaseDialogExConstants::KIND_260_SIZE == QSize(548, 308) },
        { BaseDialogExConstants::KIND_180_SIZE == QSize(288, 158) },
        // The palette and the menu texts never scale.
        { MENU_STYLE_FRAME.contains(QStringLiteral("max-width:300px")) },
        { PALETTE_LIGHT_GREY == QStringLiteral("#e0e0e0") },
    };
    // Stops at the first failure; 0 is left to mean that all checks passed.
    for (int i = 0; i < int(sizeof(checks) / sizeof(checks[0])); ++i) {
        if (!checks[i].ok)
            return i + 1;
    }
    return 0;
}

} // namespace

// Started with TOVANE_DPI=144, or on an X display whose resources say 144.
TOVANE_CHILD_CASE(scaledAtStart)
{
    Q_UNUSED(args);
    return checkScaledAtOnePointFive();
}

class TestSharedDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void scrollBarSheetsAreTheJoinedPieces();
    void menuTemplatesAndFontStyle();
    void scaledOnceFromTheEnvironment();
    void scaledOnceFromTheXResources();
    void staticReadersSeeFinalValues_data();
    void staticReadersSeeFinalValues();
};

void TestSharedDefinitions::scrollBarSheetsAreTheJoinedPieces()
{
    // A precondition for the rest: at another factor the sheets would rightly differ from the
    // unscaled pieces.
    QCOMPARE(CommonFun::getDpiScale(), 1.0);
    QCOMPARE(SCROLLBAR_STYLE_ENTER, enterSheetPieces());
    QCOMPARE(SCROLLBAR_STYLE_LEAVE, leaveSheetPieces());
    // Unscaled sizes at factor 1.
    QCOMPARE(CImageTableConstants::CELL_SIZE, 40);
    QCOMPARE(CloudEmoticonManagerListViewConstants::MAX_LIST_HEIGHT, 550);
    QCOMPARE(CPushButtonIconExConstants::ICON_SIZE, QSize(20, 20));
}

void TestSharedDefinitions::menuTemplatesAndFontStyle()
{
    // The three-argument arg() fills its placeholders in one pass, so a "%" in an inserted text
    // can't be taken for a placeholder.
    QCOMPARE(MENU_STYLE_FRAME.arg(PALETTE_WHITE, PALETTE_LIGHT_GREY, PALETTE_TEXT),
             QStringLiteral("QMenu{max-width:300px;border-radius:2px;background-color:#ffffff;"
                            "border: 1px solid #e0e0e0;padding-top:5px;font-size:12px;"
                            "color:#333333;}"));
    QCOMPARE(MENU_STYLE_ITEM.arg(PALETTE_TEXT).arg(20),
             QStringLiteral("QMenu::item{color:#333333;height:30px; padding-left:20px;"
                            "padding-right:20px;}"));
    // The unit-less sizes stand as written.
    QVERIFY(MENU_STYLE_EXCLUSIVE_CHECKED.contains(QStringLiteral("width:15;height:15;")));
    QVERIFY(CImageSelectConstants::OUTLINED_BUTTON_STYLE.contains(
        QStringLiteral("transparent;;border-radius")));
    QCOMPARE(VOTE_FONT_STYLE,
             QStringLiteral("font-family:Microsoft YaHei; font-size:14px; color:#000000;"));
}

void TestSharedDefinitions::scaledOnceFromTheEnvironment()
{
    // Set only around the start of the child, which inherits it. This process already has its
    // constants and stays at factor 1.
    qputenv("TOVANE_DPI", "144");
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("scaledAtStart"));
    qunsetenv("TOVANE_DPI");
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
}

void TestSharedDefinitions::scaledOnceFromTheXResources()
{
    // A display of its own, so no other test sees the changed resources; kept
    // from resetting (which drops them) when the last client leaves.
    const QString xvfb = QStringLiteral("/usr/bin/Xvfb");
    if (!QFileInfo::exists(xvfb))
        QSKIP("Xvfb is not installed");
    // 0 means no number found yet. Candidates run from 300 to 899, and one is taken when it has no
    // lock file, which a running X server keeps under its display number. After 50 misses the test
    // fails below.
    int number = 0;
    for (int attempt = 0; attempt < 50 && number == 0; ++attempt) {
        const int candidate = 300 + int(QRandomGenerator::global()->bounded(600));
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(candidate)))
            number = candidate;
    }
    QVERIFY(number != 0);
    QProcess server;
    // Listens on local sockets only, with one small screen, which is enough for a client that just
    // reads the resources.
    server.start(xvfb, { QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("640x480x24") });
    QVERIFY(server.waitForStarted(10000));
    const QByteArray display = ":" + QByteArray::number(number);
    // A started process is not yet a server that accepts connections, so writing the resource is
    // repeated until it succeeds or 20 seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(setRootResources(display, "Xft.dpi:\t144\n"), 20000);

    // The platform choice and TOVANE_DPI are taken away for the child, so the 144 can only come
    // from the resources of the new display.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray previousDisplay = qgetenv("DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("TOVANE_DPI");
    qputenv("DISPLAY", display);
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("scaledAtStart"));
    // The variables are put back and the server is stopped before the child's result is checked,
    // because a failing check returns from the function and would skip this.
    qputenv("QT_QPA_PLATFORM", platform);
    qputenv("DISPLAY", previousDisplay);
    server.terminate();
    server.waitForFinished(10000);
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
}

// C++ leaves the order in which static objects of different source files are initialised open, and
// in practice it can follow the link order. The two probes differ in that order, so a constant
// that is ready only by luck would fail in one of them.
void TestSharedDefinitions::staticReadersSeeFinalValues_data()
{
    QTest::addColumn<QString>("probe");
    QTest::newRow("reader linked first") << TestPaths::inBuildTree(DEFINITIONS_PROBE_READER_FIRST);
    QTest::newRow("reader linked last") << TestPaths::inBuildTree(DEFINITIONS_PROBE_READER_LAST);
}

void TestSharedDefinitions::staticReadersSeeFinalValues()
{
    QFETCH(QString, probe);
    QProcess process;
    // The variable goes into a copy of the environment meant for the probe alone, so nothing has
    // to be restored here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOVANE_DPI"), QStringLiteral("144"));
    process.setProcessEnvironment(env);
    process.start(probe, QStringList());
    // This also returns false when the probe could not be started.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QMap<QString, QString> seen
        = TestSupport::parseKeyValueLines(process.readAllStandardOutput());
    // A key the probe didn't print gives an empty text and so fails its comparison. The 60 equals
    // the 40 that CELL_SIZE holds, times 1.5.
    QCOMPARE(seen.value("sheet"), QStringLiteral("1"));
    QCOMPARE(seen.value("colour"), QStringLiteral("1"));
    QCOMPARE(seen.value("cellSize"), QStringLiteral("1"));
    QCOMPARE(seen.value("scaledCell"), QStringLiteral("60"));
}

TOVANE_TEST_MAIN(TestSharedDefinitions, QCoreApplication)
#include "tst_shared_definitions.moc"
