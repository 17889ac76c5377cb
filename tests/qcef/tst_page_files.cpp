/*
 * Serves small pages from a local HTTP service, clicks in them and checks which files the page or
 * the disk ends up with. A view's `lines` log shows that a request reached the view's own chooser,
 * while a DialogCloser counts the QFileDialogs that open instead, so a test can tell the two
 * routes apart. The service and the proxy setting come first, because pages are loaded by host
 * name through that proxy. A test sets its chooser only after pageWithInput, which clears the one
 * left on a reused view.
 */
#include "core/timeoutscale.h"
#include "dialogcloser.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "pageclicks.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/uploadnamefilter.h"
#include "recordingview.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

// Files between the user and a page: the upload chooser's rule, answers that
// belong to the page that asked, the default chooser, and downloads that ask
// where to save.
class TestPageFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void uploadRule_data();
    void uploadRule();
    void answersReachTheirOwnPage();
    void defaultChooserFilters_data();
    void defaultChooserFilters();
    void defaultChooserDialog();
    void downloadAsksWhereToSave_data();
    void downloadAsksWhereToSave();

private:
    // Shows a new page with a file input in view `slot` (0 or 1), made on
    // first use and reused after, so the page loads in its running renderer
    // instead of a new one: starting a renderer takes seconds.
    RecordingView *pageWithInput(const QString &attributes, int slot = 0);

    // Runs for the whole test object; its port is what the proxy setting points to.
    FakeService m_service;
    // The widgets exist from construction, but a slot's browser starts with the first
    // pageWithInput call for it. Slot 1 serves the test that needs two pages at once.
    std::unique_ptr<RecordingView> m_views[2] { std::make_unique<RecordingView>(),
                                                std::make_unique<RecordingView>() };
    // Holds the two files to upload and is deleted together with the test object.
    QTemporaryDir m_files;
    // Full paths set by initTestCase; the pages report bare names such as "first.png".
    QString m_first;
    QString m_second;
    // Raised before use, so the first page is /files1.html.
    int m_pages = 0;
};

using namespace PageCase;

namespace {

// Runs the text in the view's main browser and returns its result, which stays an invalid QVariant
// if nothing is written to it. The view needs its browser handler child by then, so call this only
// after a page has loaded.
QVariant handlerPageScript(QCefView *view, const QString &text)
{
    QVariant value;
    WebPageWait::runScript(view->findChild<QCefViewBrowserHandler *>()->MainBrowser(), text,
                           &value);
    return value;
}

// The names the page's input holds, joined by "|".
QString chosenNames(QCefView *view)
{
    // A page sees only a file's name, never its folder, so the results compare with "first.png"
    // and not with m_first. An input without files gives an empty string.
    return handlerPageScript(view,
                             QStringLiteral("Array.from(document.getElementById('f').files)"
                                            ".map(function(f){return f.name;}).join('|')"))
        .toString();
}

// Returns the path on success and an empty string if the file can't be opened, which initTestCase
// turns into a failure. The QFile destructor flushes and closes the file.
QString writeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("content");
    return path;
}

} // namespace

void TestPageFiles::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The port is read from the running service, so this follows start(), and it precedes the
    // first page load.
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QVERIFY(m_files.isValid());
    m_first = writeFile(m_files.filePath(QStringLiteral("first.png")));
    m_second = writeFile(m_files.filePath(QStringLiteral("second.pdf")));
    QVERIFY(!m_first.isEmpty() && !m_second.isEmpty());
}

void TestPageFiles::cleanupTestCase()
{
    // The views go before the service stops, so no page is left talking to a stopped service.
    for (auto &view : m_views)
        view.reset();
    m_service.stop();
}

// Returns null if the page doesn't finish loading in time, so callers verify the pointer. The view
// stays owned by m_views, and a later call for the same slot replaces the page behind pointers
// handed out earlier.
RecordingView *TestPageFiles::pageWithInput(const QString &attributes, int slot)
{
    const QString path = QStringLiteral("/files%1.html").arg(++m_pages);
    // The attributes land inside the input tag. Without a body margin, the 300 by 80 input lies
    // wholly inside the 400 by 200 view, where it can be clicked.
    m_service.setReply(kHost, path,
                       FakeReply()
                           .addHeader("Content-Type", "text/html")
                           .setBody(QStringLiteral("<html><body style='margin:0'><input id='f' "
                                                   "type='file' %1 style='width:300px;height:80px'>"
                                                   "</body></html>")
                                        .arg(attributes)
                                        .toUtf8()));
    const QString address = QStringLiteral("http://") + kHost + path;
    std::unique_ptr<RecordingView> &view = m_views[slot];
    // A "loadEnd" left from the previous page would end the wait below at once.
    view->lines.clear();
    // The old chooser may hold references to locals of a test function that has returned.
    view->chooser = nullptr;
    if (view->isbrowserStartInit()) {
        view->navigateToUrl(address);
    } else {
        view->resize(400, 200);
        view->show();
        view->loadUrl(false, address);
    }
    if (!WebPageWait::until([&] { return !view->linesOf(QStringLiteral("loadEnd")).isEmpty(); },
                            pageWaitMs()))
        return nullptr;
    return view.get();
}

void TestPageFiles::uploadRule_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("expected"); // the view's upload line; empty: the engine's dialog
    QTest::newRow("several, no accept") << "multiple"
                                        << "upload *.*";
    // The comma-separated accept list reaches the view as entries joined by "|", in the page's
    // order.
    QTest::newRow("several, accept in order") << "multiple accept='image/*,.pdf'"
                                              << "upload image/*|.pdf";
    QTest::newRow("several, an Office Open XML type")
        << "multiple accept='.txt,application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.document'"
        << QString();
    // Without `multiple` the request doesn't go to the view's chooser.
    QTest::newRow("a single file") << "" << QString();
}

// Both routes are prepared before the click: the chooser would answer with two files and the
// closer would reject a dialog. Whichever route is taken, the request ends, and the test then
// checks that it was the expected one.
void TestPageFiles::uploadRule()
{
    QFETCH(QString, attributes);
    QFETCH(QString, expected);
    auto view = pageWithInput(attributes);
    QVERIFY(view);
    view->chooser = [&](const QStringList &) { return QStringList { m_first, m_second }; };
    DialogCloser closer([](QFileDialog *dialog) { dialog->reject(); });
    QVERIFY(PageClicks::click(view, QStringLiteral("f")));
    if (expected.isEmpty()) {
        WEB_TRY_COMPARE_WITH_TIMEOUT(closer.seen(), 1, pageWaitMs());
        // The dialog was rejected, so the view's chooser wasn't asked and the input stays empty.
        QCOMPARE(view->linesOf(QStringLiteral("upload")), QStringList());
        QCOMPARE(chosenNames(view), QString());
        return;
    }
    WEB_TRY_COMPARE_WITH_TIMEOUT(view->linesOf(QStringLiteral("upload")), QStringList { expected },
                                 pageWaitMs());
    WEB_TRY_COMPARE_WITH_TIMEOUT(chosenNames(view), QStringLiteral("first.png|second.pdf"),
                                 pageWaitMs());
    // Checked after the page has its files, so a dialog opened along the way would be counted.
    QCOMPARE(closer.seen(), 0);
}

void TestPageFiles::answersReachTheirOwnPage()
{
    auto first = pageWithInput(QStringLiteral("multiple"));
    auto second = pageWithInput(QStringLiteral("multiple"), 1);
    QVERIFY(first && second);
    // The first view's chooser stays open while the second page asks and is
    // answered; then the first answers, and answers again too late.
    second->chooser = [&](const QStringList &) { return QStringList { m_second }; };
    // The first request stays unanswered until this returns, so the second page's request begins
    // and ends inside it.
    first->chooser = [&](const QStringList &) {
        // Clicked again until the second page asks: the engine can drop a
        // click that comes while the first page's chooser is still open.
        const auto secondAsked = [&] { return !second->linesOf(QStringLiteral("upload")).isEmpty(); };
        WebPageWait::until(
            [&] {
                // Looks before each click, so a page that has already asked isn't clicked again.
                // Otherwise each round clicks once and waits up to two seconds.
                if (secondAsked())
                    return true;
                PageClicks::click(second, QStringLiteral("f"));
                return WebPageWait::until(secondAsked, 2000);
            },
            pageWaitMs());
        // Returned even if the second page never asked; the check of its names then fails.
        return QStringList { m_first };
    };
    QVERIFY(PageClicks::click(first, QStringLiteral("f")));
    WEB_TRY_COMPARE_WITH_TIMEOUT(chosenNames(first), QStringLiteral("first.png"), pageWaitMs());
    WEB_TRY_COMPARE_WITH_TIMEOUT(chosenNames(second), QStringLiteral("second.pdf"), pageWaitMs());
    // The late answers carry the other page's file, so one that got through would change a name.
    first->answerChooser({ m_second });
    second->answerChooser({ m_first });
    QCOMPARE(chosenNames(first), QStringLiteral("first.png"));
    QCOMPARE(chosenNames(second), QStringLiteral("second.pdf"));

    // Cancel: the page gets nothing.
    auto cancelled = pageWithInput(QStringLiteral("multiple"));
    // This page took slot 0 again, so `first` and `cancelled` point to the same view and its log
    // starts empty.
    QVERIFY(cancelled);
    cancelled->chooser = [](const QStringList &) { return QStringList(); };
    QVERIFY(PageClicks::click(cancelled, QStringLiteral("f")));
    // The input is empty before the click too, so the check below means something only once the
    // request was made.
    WEB_TRY_VERIFY_WITH_TIMEOUT(!cancelled->linesOf(QStringLiteral("upload")).isEmpty(),
                                pageWaitMs());
    QCOMPARE(chosenNames(cancelled), QString());
}

void TestPageFiles::defaultChooserFilters_data()
{
    QTest::addColumn<QStringList>("accept");
    QTest::addColumn<QString>("expected");
    // A MIME type's second part becomes the suffix as it stands, so "image/png" gives "*.png".
    QTest::newRow("image/png") << QStringList { "image/png" } << "*.png";
    QTest::newRow(".pdf") << QStringList { ".pdf" } << "*.pdf";
    QTest::newRow("application/msword") << QStringList { "application/msword" } << "*.msword";
    QTest::newRow("image/*") << QStringList { "image/*" } << "*.gif *.jpeg *.jpg *.png *.svg";
    QTest::newRow("video/*") << QStringList { "video/*" } << "*.*";
    QTest::newRow("already a pattern") << QStringList { "*.txt", "*.*" } << "*.txt *.*";
    QTest::newRow("in order") << QStringList { ".pdf", "image/png" } << "*.pdf *.png";
    QTest::newRow("empty list") << QStringList() << "";
}

void TestPageFiles::defaultChooserFilters()
{
    QFETCH(QStringList, accept);
    QFETCH(QString, expected);
    QCOMPARE(UploadNameFilter::fromAcceptFilters(accept), expected);
}

// The view has no chooser of its own here, so the request ends in a QFileDialog. The closer copies
// what it needs into locals while the dialog is open, and they are compared after the page has its
// file.
void TestPageFiles::defaultChooserDialog()
{
    auto view = pageWithInput(QStringLiteral("multiple accept='image/png,.pdf'"));
    QVERIFY(view);
    QString title;
    QStringList filters;
    // Starts with a value other than the expected one, so the comparison can't pass unless the
    // closer ran.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool chosen = false;
    DialogCloser closer([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        mode = dialog->fileMode();
        chosen = DialogCloser::choose(dialog, m_first);
    });
    QVERIFY(PageClicks::click(view, QStringLiteral("f")));
    WEB_TRY_COMPARE_WITH_TIMEOUT(chosenNames(view), QStringLiteral("first.png"), pageWaitMs());
    QVERIFY(chosen);
    QCOMPARE(title, QStringLiteral("打开文件"));
    // Both accept entries share one filter string, so images and PDFs show together.
    QCOMPARE(filters, QStringList { "*.png *.pdf" });
    QCOMPARE(mode, QFileDialog::ExistingFiles);
}

void TestPageFiles::downloadAsksWhereToSave_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

// The server suggests a name with a parent folder step, "../x.txt". The dialog must propose plain
// x.txt in the download folder, and the bytes must go only where the dialog says.
void TestPageFiles::downloadAsksWhereToSave()
{
    QFETCH(bool, accepted);
    m_service.setReply(kHost, QStringLiteral("/download"),
                       FakeReply()
                           .addHeader("Content-Type", "application/octet-stream")
                           .addHeader("Content-Disposition", "attachment; filename=\"../x.txt\"")
                           .setBody("downloaded bytes"));
    auto view = pageWithInput(QString());
    QVERIFY(view);
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QString proposed;
    bool chosen = false;
    DialogCloser closer([&](QFileDialog *dialog) {
        // value(0) gives an empty string if nothing is selected.
        proposed = dialog->selectedFiles().value(0);
        if (!accepted) {
            dialog->reject();
            return;
        }
        chosen = DialogCloser::choose(dialog, target.filePath(QStringLiteral("saved.txt")));
    });
    view->navigateToUrl(QStringLiteral("http://") + kHost + QStringLiteral("/download"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(closer.seen(), 1, pageWaitMs());
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("x.txt"));
    QCOMPARE(QFileInfo(proposed).absolutePath(), QDir(downloads).absolutePath());
    if (accepted) {
        QVERIFY(chosen);
        QFile saved(target.filePath(QStringLiteral("saved.txt")));
        // The file can exist before it is complete, so the wait also asks for all 16 bytes of
        // "downloaded bytes".
        WEB_TRY_VERIFY_WITH_TIMEOUT(saved.exists() && saved.size() == 16, pageWaitMs());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("downloaded bytes"));
    } else {
        // A script that still returns a value shows that the page survived the cancelled download.
        QVERIFY(handlerPageScript(view, QStringLiteral("1")).isValid());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList());
    }
    // Neither the proposed place nor the folder above it may hold the file, even when it was saved
    // elsewhere. Only existence is checked, so neither may hold an x.txt before the run.
    QVERIFY(!QFile::exists(QDir(downloads).filePath(QStringLiteral("x.txt"))));
    QVERIFY(!QFile::exists(QDir(downloads).filePath(QStringLiteral("../x.txt"))));
}

TOVANE_WEB_TEST_MAIN(TestPageFiles)

#include "tst_page_files.moc"
