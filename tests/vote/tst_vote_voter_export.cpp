// The export of an option's voters: the save dialog and its default name,
// the workbook's sheets, header, widths and times as a spreadsheet program
// reads them, the pages loaded first (one at a time, the button disabled
// meanwhile) and written once, failures that keep the earlier file, exports
// chosen while a scroll fetch runs, scrolling that never writes, and the
// notices over the window.
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "dialogcloser.h"
#include "export/voterworkbook.h"
#include "export/xlsxdocument.h"
#include "httptestkit.h"
#include "noticewidget.h"
#include "testmain.h"
#include "voters/voteoptiondetail.h"
#include "voterskit.h"
#include "votetestkit.h"
#include "workbookreader.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using namespace VoteTestKit;
using namespace VotersKit;

namespace {

QString tr(const char *key)
{
    return QCoreApplication::translate("VoteOptionDetail", key);
}

// Answers Qt's "replace the file?" question with yes.
class ReplaceAnswerer : public QObject
{
public:
    // The timer keeps firing inside the nested event loop of the modal question, so the question
    // is answered while the call that opened it is still waiting. Without this the click on export
    // would block the test.
    ReplaceAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [] {
            // The box belongs to the file dialog and the test holds no pointer to it, so it is
            // searched for among the top level widgets at each tick.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible())
                    box->button(QMessageBox::Yes)->click();
            }
        });
        // A tick every 20 ms repeats the search, because the question does not exist yet when the
        // object is built.
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// Returns one entry for each visible notice, so comparing with a one-element list checks the text
// and also that a single notice is up.
QStringList shownNoticeFirstLabels()
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *notice = qobject_cast<NoticeWidget *>(widget)) {
            // Hidden notices still count as top level widgets and have to be skipped here. A
            // visible notice is expected to own at least one label.
            if (notice->isVisible())
                texts << notice->findChild<QLabel *>()->text();
        }
    }
    return texts;
}

// Hidden entries are included so that a leftover dot file would show up, and sorting by name gives
// the comparisons a fixed order. The helper folder ".scripts" therefore appears in the list when
// the test folder is read.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// Each test fills a hosted voters window through deliver(), clicks export and then checks four
// traces: the requests logged by the fake service, the runs counted by the helper wrapper, the
// visible notices and the files in the folder. init() renews the bed, the folder and the wrapper
// and empties the service, so counts start at zero in each test.
class TestVoteVoterExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultName();
    void sheets_data();
    void sheets();
    void allLoaded();
    void loadsPagesFirst();
    void pageFailsMidway();
    void chosenDuringScrollFetch();
    void scrollingWritesNothing();
    void targets_data();
    void targets();

private:
    // Chooses `path` in the next save dialog and clicks export.
    void exportTo(Hosted &hosted, const QString &path);
    QPushButton *exportButton(const Hosted &hosted) const
    {
        return hosted.window->findChild<QPushButton *>(QStringLiteral("btnExport"));
    }
    // Reads the service's log, which init() empties, so the sizes compared in a test count that
    // test's requests alone.
    QList<FakeRequest> voterRequests()
    {
        return m_environment.service().requests(votersHost(), votersPath());
    }
    void deliver(Hosted &hosted, int loaded, int selectNum);
    // The helper runs so far (the counting wrapper's log).
    int helperRuns() const;

    HttpTestKit::Environment m_environment;
    std::unique_ptr<Bed> m_bed;
    // Replaced in init(), which also removes the previous test's folder. Paths built from it are
    // good for one test.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Points into m_folder, so it has to be rebuilt whenever the folder is replaced.
    QString m_countingHelper;
};

void TestVoteVoterExport::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    // The default file name contains the current date. Fixing the clock at 2 January 2025 makes
    // the expected "20250102" independent of the day of the run.
    DisplayClock::setFixedNow(QDateTime(QDate(2025, 1, 2), QTime(10, 0)));
    // The save dialog is expected to start in the desktop folder, and that folder may be absent in
    // a test account.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void TestVoteVoterExport::init()
{
    m_bed.reset(new Bed(m_environment.context()));
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    m_folder.reset(new QTemporaryDir);
    // The real helper, behind a wrapper that counts its runs.
    const QString scripts = m_folder->filePath(QStringLiteral(".scripts"));
    // The scripts live in a folder with a leading dot inside the test folder, so tests that list
    // the folder expect ".scripts" beside any export.
    QDir().mkpath(scripts);
    m_countingHelper = scripts + QStringLiteral("/counting.sh");
    QFile script(m_countingHelper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script appends one line to "runs" and then uses exec, so the real helper takes over the
    // same process with the same arguments, standard input and exit status. Both placeholders are
    // filled by one arg() call, so a percent sign in the first path is not taken for a
    // placeholder.
    script.write(QStringLiteral("#!/bin/sh\necho run >> '%1/runs'\nexec '%2' \"$@\"\n")
                     .arg(scripts, XlsxDocument::defaultHelperPath())
                     .toUtf8());
    // Closing flushes the text and ends the write access before the file is run as a program.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestVoteVoterExport::cleanup()
{
    // Replies still under way could reach objects of the bed, so they are waited for before the
    // bed is destroyed further down.
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_environment.service().releaseGate();
    // Notices are top level widgets and could outlive the test's window. Left open, they would be
    // counted by the next test.
    VoteTestKit::closeNotices();
    m_bed.reset();
}

int TestVoteVoterExport::helperRuns() const
{
    QFile runs(m_folder->filePath(QStringLiteral(".scripts/runs")));
    // The wrapper creates "runs" at its first start, so a file that cannot be opened means zero
    // runs. Otherwise each line break stands for one run.
    return runs.open(QIODevice::ReadOnly) ? runs.readAll().count('\n') : 0;
}

// Hands the window the first `loaded` voters of an option that claims `selectNum` of them. The
// difference is what an export still has to fetch: with 1000 of 2500, pages 2 and 3 are missing.
// Replies a test needs are set up beforehand.
void TestVoteVoterExport::deliver(Hosted &hosted, int loaded, int selectNum)
{
    hosted.window->setSpreadsheetHelper(m_countingHelper);
    hosted.window->setOptionInfo(QStringLiteral("v1"),
                                 option(QStringLiteral("o1"), QStringLiteral("Tea"), selectNum),
                                 false);
    hosted.window->setVoteUsers(true, voters(loaded), 200);
}

// The closer must exist before the click, because the dialog is answered while the click is being
// handled. A failed comparison here leaves this helper but not the calling test, which goes on to
// its own checks.
void TestVoteVoterExport::exportTo(Hosted &hosted, const QString &path)
{
    DialogCloser closer([path](QFileDialog *dialog) { DialogCloser::choose(dialog, path); });
    QTest::mouseClick(exportButton(hosted), Qt::LeftButton);
    QCOMPARE(closer.seen(), 1);
}

void TestVoteVoterExport::defaultName()
{
    Hosted hosted;
    deliver(hosted, 3, 3);
    QString caption, name, folder;
    QStringList filters;
    // Starts with the opposite of the expected mode, so the later comparison can succeed only if
    // the dialog was really read.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    DialogCloser closer([&](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog. A native
        // dialog would have no such child.
        name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        mode = dialog->acceptMode();
        dialog->reject();
    });
    QTest::mouseClick(exportButton(hosted), Qt::LeftButton);
    QCOMPARE(closer.seen(), 1);
    QCOMPARE(caption, tr("votingOptionDetails"));
    QCOMPARE(mode, QFileDialog::AcceptSave);
    // The program hands over " (*.xlsx)"; the dialog shows it without the blank.
    QCOMPARE(filters, QStringList { "(*.xlsx)" });
    QCOMPARE(
        folder,
        QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).absolutePath());
    QCOMPARE(name, tr("votingOptionDetails") + QStringLiteral("20250102.xlsx"));
    // Cancelled: nothing written, nothing shown, the button as it was.
    QCOMPARE(helperRuns(), 0);
    QVERIFY(shownNoticeFirstLabels().isEmpty());
    QVERIFY(exportButton(hosted)->isEnabled());
    QVERIFY(folderEntries(folder).isEmpty());
}

// A sheet takes a header and up to 4999 voters. So 5000 voters spill one onto a second sheet, and
// 10000 split into 4999, 4999 and 2 on three sheets.
void TestVoteVoterExport::sheets_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("sheetNames");
    QTest::newRow("no voters") << 0 << QStringList { "Sheet1" };
    QTest::newRow("4999 voters") << 4999 << QStringList { "Sheet1" };
    QTest::newRow("5000 voters") << 5000 << QStringList { "Sheet1", "Sheet2" };
    QTest::newRow("10000 voters") << 10000 << QStringList { "Sheet1", "Sheet2", "Sheet3" };
}

// Calls the workbook writer directly, without a window or service, and reads the result back cell
// by cell.
void TestVoteVoterExport::sheets()
{
    QFETCH(int, count);
    QFETCH(QStringList, sheetNames);
    QList<VoteOptionSelectInfo> list = voters(count);
    // Gives the first voter a known local time whose text can be checked literally as "2024-12-31
    // 23:05". Writing and reading both use local time, so the machine's time zone does not matter.
    if (count > 0)
        list[0].subTime = QDateTime(QDate(2024, 12, 31), QTime(23, 5)).toMSecsSinceEpoch();
    const QString path = m_folder->filePath(QStringLiteral("voters.xlsx"));
    QVERIFY(
        VoterWorkbook::write(list, { tr("jobNumber"), tr("userName"), tr("votingTime") }, path));

    const WorkbookReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), sheetNames);
    QCOMPARE(book.activeSheet(), 0);
    // An empty list still gives a valid book with one sheet, but not even the header row is
    // written. The loop below expects headers and so must not run.
    if (count == 0) {
        QVERIFY(book.sheet(0).cells.isEmpty());
        return;
    }
    // Runs on across the sheets, so it ties each row to its place in the whole list and shows that
    // no voter is lost or repeated at a sheet boundary.
    int voter = 0;
    for (int index = 0; index < book.sheetCount(); ++index) {
        const WorkbookSheet &sheet = book.sheet(index);
        QCOMPARE(sheet.cells.value("A1"), tr("jobNumber"));
        QCOMPARE(sheet.cells.value("B1"), tr("userName"));
        QCOMPARE(sheet.cells.value("C1"), tr("votingTime"));
        // Column 3 holds the times and is the one column with a width of its own. A range is
        // checked instead of an exact number.
        QVERIFY(sheet.widths.value(3) > 16.0 && sheet.widths.value(3) < 17.0);
        QCOMPARE(sheet.widths.size(), 1);
        // `voter` still holds the number consumed by earlier sheets. For 5000 voters the first
        // sheet has min(4999, 5000) + 1 = 5000 rows and the second min(4999, 1) + 1 = 2.
        QCOMPARE(sheet.rowCount, qMin(4999, count - voter) + 1);
        for (int row = 2; row <= sheet.rowCount; ++row, ++voter) {
            const QString at = QString::number(row);
            QCOMPARE(sheet.cells.value("A" + at), list[voter].employeeCode);
            QCOMPARE(sheet.cells.value("B" + at), list[voter].userName);
            QCOMPARE(sheet.cells.value("C" + at),
                     QDateTime::fromMSecsSinceEpoch(list[voter].subTime)
                         .toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        }
    }
    QCOMPARE(voter, count);
    QCOMPARE(book.cell(0, "C2"), QStringLiteral("2024-12-31 23:05"));
    // The 5000th voter is the first to overflow and lands directly under the header of the second
    // sheet.
    if (count == 5000)
        QCOMPARE(book.cell(1, "A2"), list.last().employeeCode);
}

// With all 40 voters present there is nothing to fetch, so the file and the notice are expected as
// soon as the click returns. That is why these checks do not wait.
void TestVoteVoterExport::allLoaded()
{
    Hosted hosted;
    deliver(hosted, 40, 40);
    const QString path = m_folder->filePath(QStringLiteral("forty.xlsx"));
    exportTo(hosted, path);
    QCOMPARE(helperRuns(), 1);
    QCOMPARE(shownNoticeFirstLabels(), QStringList { tr("exportVotingOptionDetailsComplete") });
    QVERIFY(exportButton(hosted)->isEnabled());
    QVERIFY(voterRequests().isEmpty());
    const WorkbookReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.sheet(0).rowCount, 41);
    // The notice sits on the middle of the window's frame.
    QWidget *back = hosted.window->findChild<QWidget *>(QStringLiteral("backWidget"));
    NoticeWidget *notice = nullptr;
    // Takes any notice it finds without testing visibility. The earlier comparison has already
    // shown that exactly one is visible.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<NoticeWidget *>(widget))
            notice = found;
    QVERIFY(notice);
    const QPoint expected = back->mapToGlobal(back->rect().center());
    // The centre of a rectangle is rounded to whole pixels, so a difference of up to two pixels in
    // total is accepted.
    QVERIFY2((notice->geometry().center() - expected).manhattanLength() <= 2,
             qPrintable(QStringLiteral("notice at %1,%2, window centre %3,%4")
                            .arg(notice->geometry().center().x())
                            .arg(notice->geometry().center().y())
                            .arg(expected.x())
                            .arg(expected.y())));
}

// Voters 0 to 999 are loaded, and the gated replies bring 1000 to 1999 and 2000 to 2499. Each
// reply is held until the test lets it go, which makes the state between two pages observable.
void TestVoteVoterExport::loadsPagesFirst()
{
    FakeService &service = m_environment.service();
    service.queueReply(votersHost(), votersPath(), page(voters(1000, 1000)).setGated());
    service.queueReply(votersHost(), votersPath(), page(voters(500, 2000)).setGated());
    service.resetGatePeak();
    Hosted hosted;
    deliver(hosted, 1000, 2500);
    const QString path = m_folder->filePath(QStringLiteral("all.xlsx"));
    exportTo(hosted, path);
    for (int pageNo : { 2, 3 }) {
        // The second round can be reached only after the first reply was let go, so the loop also
        // proves the order of the pages. While a page is held the button stays disabled and the
        // helper has not run.
        QTRY_COMPARE(service.gateHeld(), 1);
        QVERIFY(!exportButton(hosted)->isEnabled());
        QCOMPARE(fieldsOf(voterRequests().last()).value("pageNo"), QString::number(pageNo));
        QCOMPARE(helperRuns(), 0);
        service.releaseGate(1);
    }
    QTRY_COMPARE(shownNoticeFirstLabels(), QStringList { tr("exportVotingOptionDetailsComplete") });
    QCOMPARE(helperRuns(), 1);
    QVERIFY(exportButton(hosted)->isEnabled());
    // The peak is the highest number of replies held at once. A value of 1 shows that page 3 was
    // not requested while page 2 was outstanding.
    QCOMPARE(service.gatePeak(), 1);
    QCOMPARE(voterRequests().size(), 2);
    const WorkbookReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.sheet(0).rowCount, 2501);
    // Row 1 is the header, so row 2501 holds the voter with index 2499, the last one.
    QCOMPARE(book.cell(0, "A2501"), QStringLiteral("Ep02499"));
}

// 3500 voters need pages 2, 3 and 4. Page 2 arrives and page 3 answers with status 500, so page 4
// must not be requested and the log ends at two requests.
void TestVoteVoterExport::pageFailsMidway()
{
    FakeService &service = m_environment.service();
    service.queueReply(votersHost(), votersPath(), page(voters(1000, 1000)));
    service.queueReply(votersHost(), votersPath(), FakeReply().setStatus(500));
    Hosted hosted;
    deliver(hosted, 1000, 3500);
    const QString path = m_folder->filePath(QStringLiteral("failed.xlsx"));
    exportTo(hosted, path);
    QTRY_COMPARE(shownNoticeFirstLabels(), QStringList { tr("exportVotingOptionDetailsFailed") });
    QVERIFY(exportButton(hosted)->isEnabled());
    QCOMPARE(helperRuns(), 0);
    QCOMPARE(voterRequests().size(), 2);
    // A failed export keeps what it fetched: 1000 voters delivered plus 1000 from page 2.
    QCOMPARE(hosted.window->voterList().size(), 2000);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(folderEntries(m_folder->path()), QStringList { ".scripts" });
}

void TestVoteVoterExport::chosenDuringScrollFetch()
{
    FakeService &service = m_environment.service();
    service.queueReply(votersHost(), votersPath(), page(voters(1000, 1000)).setGated());
    service.queueReply(votersHost(), votersPath(), page(voters(500, 2000)));
    Hosted hosted;
    deliver(hosted, 1000, 2500);
    // Scrolls until the window has sent its request for page 2. The gate then holds the reply, so
    // the export below is chosen while that fetch is still open.
    while (voterRequests().isEmpty())
        hosted.scrollToBottom();
    QTRY_COMPARE(service.gateHeld(), 1);
    const QString path = m_folder->filePath(QStringLiteral("during.xlsx"));
    exportTo(hosted, path);
    QVERIFY(!exportButton(hosted)->isEnabled());
    QCOMPARE(helperRuns(), 0);
    QVERIFY(shownNoticeFirstLabels().isEmpty());
    service.releaseGate(1);
    QTRY_COMPARE(shownNoticeFirstLabels(), QStringList { tr("exportVotingOptionDetailsComplete") });
    QCOMPARE(helperRuns(), 1);
    // Two requests in total mean that the export joined the running fetch for page 2 and added
    // only page 3. Asking for page 2 again would make it three.
    QCOMPARE(voterRequests().size(), 2);
    QCOMPARE(WorkbookReader(path).sheet(0).rowCount, 2501);
}

void TestVoteVoterExport::scrollingWritesNothing()
{
    FakeService &service = m_environment.service();
    // Before any export: the scroll loads pages 2 and 3 and writes nothing.
    service.queueReply(votersHost(), votersPath(), page(voters(1000, 1000)));
    service.queueReply(votersHost(), votersPath(), page(voters(1000, 2000)));
    Hosted hosted;
    deliver(hosted, 1000, 5000);
    while (voterRequests().isEmpty())
        hosted.scrollToBottom();
    // No further scrolling happens here: the pages after the first request follow by themselves.
    // Two replies were queued, so the third request finds none.
    QTRY_COMPARE(voterRequests().size(), 3);
    // Page 4 fails: the chain stops there.
    QTRY_VERIFY(!hosted.window->isFetching());
    QCOMPARE(hosted.window->voterList().size(), 3000);
    // Allows time for a late write or notice to appear, since the absence of something cannot be
    // waited for directly.
    QTest::qWait(50);
    QCOMPARE(helperRuns(), 0);
    QVERIFY(shownNoticeFirstLabels().isEmpty());

    // An export that fails on page 4 ...
    const QString path = m_folder->filePath(QStringLiteral("later.xlsx"));
    // 3000 of 5000 voters are loaded, so this export has to ask for page 4 again and fails on it
    // before any helper run.
    exportTo(hosted, path);
    QTRY_COMPARE(shownNoticeFirstLabels(), QStringList { tr("exportVotingOptionDetailsFailed") });
    VoteTestKit::closeNotices();
    // ... is over: pages loaded by later scrolling write nothing.
    service.setReply(votersHost(), votersPath(), page(voters(1000, 3000)));
    // setReply() serves the same page for both remaining requests. The content does not matter
    // here, only the size: 3000 + 1000 + 1000 = 5000.
    while (hosted.window->voterList().size() < 5000)
        hosted.scrollToBottom(), QTest::qWait(10);
    QTRY_VERIFY(!hosted.window->isFetching());
    QTest::qWait(50);
    QCOMPARE(helperRuns(), 0);
    QVERIFY(shownNoticeFirstLabels().isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

// Crosses the helper's behaviour with the kind of target. Only a working helper and an ordinary
// file end in a completed export.
void TestVoteVoterExport::targets_data()
{
    QTest::addColumn<QString>("helper"); // "counting", "failing", "absent"
    QTest::addColumn<bool>("directory");
    QTest::newRow("replaced when complete") << "counting" << false;
    QTest::newRow("kept when the helper fails") << "failing" << false;
    QTest::newRow("kept when the helper cannot start") << "absent" << false;
    QTest::newRow("a folder fails at once") << "counting" << true;
}

// The target exists beforehand, so each row shows whether its earlier content is replaced or
// preserved.
void TestVoteVoterExport::targets()
{
    QFETCH(QString, helper);
    QFETCH(bool, directory);
    const QString target = m_folder->filePath(QStringLiteral("existing.xlsx"));
    if (!directory) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The file object goes out of scope at the end of this block, which closes it and puts the
        // text on disk before the export.
        old.write("the earlier export");
    }
    const QString failing = m_folder->filePath(QStringLiteral(".scripts/failing.sh"));
    QFile script(failing);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Reads its whole input before leaving with status 3, so the failure comes from the exit
    // status and not from a pipe that closed early.
    script.write("#!/bin/sh\ncat > /dev/null\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    FakeService &service = m_environment.service();
    service.setReply(votersHost(), votersPath(), page(voters(10, 1000)));
    Hosted hosted;
    deliver(hosted, 1000, 1010);
    // Has to come after deliver(), which installs the counting wrapper and would overwrite this
    // choice.
    if (helper == QLatin1String("failing"))
        hosted.window->setSpreadsheetHelper(failing);
    else if (helper == QLatin1String("absent"))
        hosted.window->setSpreadsheetHelper(m_folder->filePath(QStringLiteral("no-such-helper")));
    // Needed where the chosen file exists, since the dialog then asks before accepting the name.
    // It stays alive until the test ends.
    ReplaceAnswerer answerer;
    if (directory) {
        // Qt's dialog opens a folder it is given; the folder appears under
        // the chosen name just after the dialog was answered.
        DialogCloser closer([target](QFileDialog *dialog) {
            DialogCloser::choose(dialog, target);
            // Creating "inside" also creates the target as its parent, so by the time the window
            // gets the chosen path it names a folder with content.
            QDir().mkpath(target + QStringLiteral("/inside"));
        });
        QTest::mouseClick(exportButton(hosted), Qt::LeftButton);
        QCOMPARE(closer.seen(), 1);
    } else {
        exportTo(hosted, target);
    }
    const bool complete = helper == QLatin1String("counting") && !directory;
    QTRY_COMPARE(shownNoticeFirstLabels(),
                 QStringList { tr(complete ? "exportVotingOptionDetailsComplete"
                                           : "exportVotingOptionDetailsFailed") });
    QVERIFY(exportButton(hosted)->isEnabled());
    if (directory) {
        // At once: nothing loaded, nothing written, the folder as it was.
        QVERIFY(voterRequests().isEmpty());
        QCOMPARE(helperRuns(), 0);
        QCOMPARE(folderEntries(target), QStringList { "inside" });
    } else if (complete) {
        const WorkbookReader book(target);
        QVERIFY2(book.isValid(), qPrintable(book.error()));
        // 1000 delivered voters, 10 fetched ones and the header make 1011 rows.
        QCOMPARE(book.sheet(0).rowCount, 1011);
    } else {
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the earlier export"));
    }
    // No temporary file is left beside it.
    QCOMPARE(folderEntries(m_folder->path()), (QStringList { ".scripts", "existing.xlsx" }));
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
TOVANE_TEST_MAIN(TestVoteVoterExport, QApplication)
#include "tst_vote_voter_export.moc"
