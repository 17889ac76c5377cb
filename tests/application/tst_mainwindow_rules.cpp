// The main window's rules that need no widget: which button a page stands
// for, what a badge shows, what a new task map changes, how the followed ids
// are kept, where the emoticon picker opens and whose roles the workbench asks.
#include "counters/badgenumber.h"
#include "geometry/pickerplacement.h"
#include "navigation/navigationpages.h"
#include "navigation/workbenchemployeeid.h"
#include "refreshes/followedids.h"
#include "testmain.h"
#include "workbench/apptaskdiff.h"

#include <QCoreApplication>
#include <QTest>

#include <climits>

using TaskMap = QMap<QString, QString>;
// The alias is needed because the comma in QMap<QString, QString> would be taken as a second macro
// argument. The declaration lets the map be used as a test data column.
Q_DECLARE_METATYPE(TaskMap)

class TestMainWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void shownType_data();
    void shownType();
    void badge_data();
    void badge();
    void taskDiff_data();
    void taskDiff();
    void followedIds_data();
    void followedIds();
    void manyFollowedIds();
    void pickerPlacement_data();
    void pickerPlacement();
    void employeeId_data();
    void employeeId();
};

// The type is not simply the page number: page 2 gives 0 and page 6 gives 13. Below the range -1
// stays -1, while a number past the last page falls back to 0.
void TestMainWindowRules::shownType_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("type");
    QTest::newRow("messages") << 0 << 0;
    QTest::newRow("contacts") << 1 << 1;
    QTest::newRow("applications reads as messages") << 2 << 0;
    QTest::newRow("colleague circle") << 3 << 3;
    QTest::newRow("favorites") << 4 << 4;
    QTest::newRow("workbench") << 5 << 5;
    QTest::newRow("meetings") << 6 << 13;
    QTest::newRow("no page") << -1 << -1;
    QTest::newRow("beyond the pages") << 7 << 0;
}

void TestMainWindowRules::shownType()
{
    QFETCH(int, page);
    QFETCH(int, type);
    QCOMPARE(NavigationPages::shownType(page), type);
    // A second look gives the same (an unknown page is not remembered as
    // anything else).
    QCOMPARE(NavigationPages::shownType(page), type);
}

// The rows sit on both sides of each change: 0 and 1 for being shown, 9 and 10 for the width, 99
// and 100 for the switch from digits to a single character.
void TestMainWindowRules::badge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // One private-use character stands for every count from 100 up, so the badge goes back to the
    // width of a single digit, 20, instead of growing.
    const QString many(QChar(0xE729));
    QTest::newRow("1") << 1 << true << "1" << 20;
    QTest::newRow("9") << 9 << true << "9" << 20;
    QTest::newRow("10") << 10 << true << "10" << 24;
    QTest::newRow("99") << 99 << true << "99" << 24;
    QTest::newRow("100") << 100 << true << many << 20;
    QTest::newRow("5000") << 5000 << true << many << 20;
    QTest::newRow("INT_MAX") << INT_MAX << true << many << 20;
    QTest::newRow("0") << 0 << false << QString() << 0;
    QTest::newRow("-1") << -1 << false << QString() << 0;
    QTest::newRow("-5") << -5 << false << QString() << 0;
    QTest::newRow("INT_MIN") << INT_MIN << false << QString() << 0;
}

void TestMainWindowRules::badge()
{
    QFETCH(int, count);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QFETCH(int, width);
    const BadgeNumber::Look look = BadgeNumber::forCount(count);
    QCOMPARE(look.shown, shown);
    QCOMPARE(look.text, text);
    // Checked for hidden badges too: a count of 0 or less must not claim the special character.
    QCOMPARE(look.glyph, count >= 100);
    // A hidden badge has no size worth checking, so the width 0 in those rows is only a filler.
    if (shown)
        QCOMPARE(look.size, QSize(width, 16));
}

// Removed means the keys that are stored but no longer received. Changed holds the new and the
// altered entries together, each with the received value.
void TestMainWindowRules::taskDiff_data()
{
    QTest::addColumn<TaskMap>("stored");
    QTest::addColumn<TaskMap>("received");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<TaskMap>("changed");
    const TaskMap ab { { "a", "1" }, { "b", "2" } };
    QTest::newRow("equal") << ab << ab << QStringList() << TaskMap();
    // "a" is the same on both sides and appears in neither result, "b" goes from 2 to 20 and is
    // listed with the 20, and "c" is gone.
    QTest::newRow("one dropped, one changed")
        << TaskMap { { "a", "1" }, { "b", "2" }, { "c", "3" } }
        << TaskMap { { "a", "1" }, { "b", "20" } } << QStringList { "c" }
        << TaskMap { { "b", "20" } };
    QTest::newRow("value case counts") << ab << TaskMap { { "a", "1" }, { "b", "B" } }
                                       << QStringList() << TaskMap { { "b", "B" } };
    // The new key has an empty value and must still be listed: a missing key and an empty value
    // are not the same thing.
    QTest::newRow("new key") << ab << TaskMap { { "a", "1" }, { "b", "2" }, { "d", "" } }
                             << QStringList() << TaskMap { { "d", "" } };
    // The keys are written as z, m, a and expected as a, m, z, which is the order a QMap is walked
    // in.
    QTest::newRow("all dropped, in key order")
        << TaskMap { { "z", "1" }, { "m", "2" }, { "a", "3" } } << TaskMap()
        << QStringList { "a", "m", "z" } << TaskMap();
    QTest::newRow("from nothing") << TaskMap() << ab << QStringList() << ab;

    // What the service may send, kept exactly.
    const QString quoted = QStringLiteral("it's \"x\"; DROP TABLE applicationtasklistnew;--");
    // Put together from pieces because a zero character inside one literal could end the text
    // early. The string has three characters and must be compared in full.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString big(1024 * 1024, QLatin1Char('x'));
    // The odd strings serve as keys as well as values. "b" is dropped, "a" gets a new value and
    // the other two entries are new.
    QTest::newRow("hostile")
        << ab << TaskMap { { quoted, withNul }, { withNul, big }, { "a", quoted } }
        << QStringList { "b" } << TaskMap { { quoted, withNul }, { withNul, big }, { "a", quoted } };
}

void TestMainWindowRules::taskDiff()
{
    QFETCH(TaskMap, stored);
    QFETCH(TaskMap, received);
    QFETCH(QStringList, removed);
    QFETCH(TaskMap, changed);
    const AppTaskDiff diff(stored, received);
    QCOMPARE(diff.removedKeys(), removed);
    QCOMPARE(diff.changedEntries(), changed);
}

// Only parts that are wholly empty are dropped. A part made of a blank stays, and so do ids that
// differ in case alone, so nothing is trimmed or folded.
void TestMainWindowRules::followedIds_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one") << "u2" << QStringList { "u2" };
    QTest::newRow("empty parts") << "a,,b" << QStringList { "a", "b" };
    QTest::newRow("edges") << ",a,b," << QStringList { "a", "b" };
    QTest::newRow("only commas") << ",,," << QStringList();
    QTest::newRow("case kept") << "U1,u1" << QStringList { "U1", "u1" };
    QTest::newRow("blank kept") << "a, ,b" << QStringList { "a", " ", "b" };
}

void TestMainWindowRules::followedIds()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, ids);
    QCOMPARE(FollowedIds::split(stored), ids);
}

// A round trip at size: joining and splitting 100000 ids must give the same ids in the same order.
// An empty list joins to an empty string, which the "empty" row above splits back to an empty
// list.
void TestMainWindowRules::manyFollowedIds()
{
    QStringList ids;
    for (int i = 0; i < 100000; ++i)
        ids.append(QStringLiteral("user%1").arg(i));
    const QString stored = FollowedIds::join(ids);
    QCOMPARE(FollowedIds::split(stored), ids);
    QCOMPARE(FollowedIds::join(QStringList()), QString());
}

void TestMainWindowRules::pickerPlacement_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("keepOnScreen");
    QTest::addColumn<QPoint>("placed");
    // A 400 x 300 picker on a screen whose available area is 0,0 1920 x 1040.
    QTest::newRow("above the point") << QPoint(500, 700) << false << QPoint(500, 400);
    // Above would put the top at 200 - 300 = -100, off the screen, so the picker opens downwards
    // from the point and y stays 200.
    QTest::newRow("below when above leaves the top") << QPoint(500, 200) << false << QPoint(500, 200);
    // 300 - 300 = 0 is still on the screen, so the limit itself counts as fitting.
    QTest::newRow("exactly at the top") << QPoint(500, 300) << false << QPoint(500, 0);
    // The right edge would be at 1700 + 400 = 2100, past 1920, so x moves back to 1920 - 400 =
    // 1520. In the next row the same point keeps its x, since keeping on screen is off.
    QTest::newRow("past the right edge, kept") << QPoint(1700, 700) << true << QPoint(1520, 400);
    QTest::newRow("past the right edge, not kept") << QPoint(1700, 700) << false << QPoint(1700, 400);
    // 1520 + 400 = 1920 meets the edge exactly, so nothing has to move.
    QTest::newRow("touching the edge stays") << QPoint(1520, 700) << true << QPoint(1520, 400);
}

void TestMainWindowRules::pickerPlacement()
{
    QFETCH(QPoint, at);
    QFETCH(bool, keepOnScreen);
    QFETCH(QPoint, placed);
    QCOMPARE(PickerPlacement::place(at, QSize(400, 300), QRect(0, 0, 1920, 1040), keepOnScreen),
             placed);
}

// The employee number wins when there is one. Otherwise the id is the user id with the company
// code taken out wherever it occurs.
void TestMainWindowRules::employeeId_data()
{
    QTest::addColumn<QString>("employeeNumber");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("companyCode");
    QTest::addColumn<QString>("id");
    // The user id would give "_u1" without its company code, so "E42" shows that it was not used
    // at all.
    QTest::newRow("employee number") << "E42" << "c1_u1" << "c1" << "E42";
    QTest::newRow("user id without the company") << "" << "c1u1" << "c1" << "u1";
    // Taking off only a leading code would leave "u1c1", so this row tells the two ways apart.
    QTest::newRow("every occurrence") << "" << "c1u1c1" << "c1" << "u1";
    QTest::newRow("case-sensitive") << "" << "C1u1" << "c1" << "C1u1";
    // With an empty company code there is nothing to take out, and the user id must come back
    // whole.
    QTest::newRow("no company code") << "" << "u1" << "" << "u1";
}

void TestMainWindowRules::employeeId()
{
    QFETCH(QString, employeeNumber);
    QFETCH(QString, userId);
    QFETCH(QString, companyCode);
    QFETCH(QString, id);
    QCOMPARE(WorkbenchEmployeeId::of(employeeNumber, userId, companyCode), id);
}

// QCoreApplication is enough, since the rules work on plain values such as QSize and QRect and
// need no display.
TOVANE_TEST_MAIN(TestMainWindowRules, QCoreApplication)
#include "tst_mainwindow_rules.moc"
