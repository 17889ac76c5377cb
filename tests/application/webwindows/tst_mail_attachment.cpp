// Attachments a container page hands over: where the save dialog proposes
// to put them, what lands on the disk when the transfer succeeds, and that a
// failed, refused or abandoned transfer leaves an existing file as it was
// and no temporary file behind.
#include "container/ctovanemailcontainer.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "dialogcloser.h"
#include "fakereply.h"
#include "fakeservice.h"
#include "gzipbody.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"
#include "webpagewait.h"
#include "webtestmain.h"

#include <QDir>
#include <QFileDialog>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace ControlsTestKit;

namespace {

// Longest wait given to a download's end, a request's arrival or the container's deletion.
// Reaching it fails the test.
constexpr int kFileWait = 30000;
const QString kFileHost = QStringLiteral("files.tovane.test");
const QString kUntrustedHost = QStringLiteral("selfsigned.tovane.test");
// Written to the target path before a download, so that one byte compare afterwards tells whether
// the file was touched.
const QByteArray kOld = QByteArrayLiteral("the file the user had");

// Fills the bytes by position, so that a lost, doubled or swapped block changes the content. The
// values start 7, 138, 18 (2 * 131 + 7 = 269, less 251) and repeat after 251 bytes, a length that
// fits no power-of-two buffer. The int product has room for the sizes used here: 300 * 1024 * 131
// is about 40 million.
QByteArray attachmentBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) % 251);
    return bytes;
}

// A file that can't be opened gives "<missing>" instead of nothing, so a failed compare tells a
// missing file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A server on loopback that answers every request with the same bytes as
// written, head included, then closes: for heads the service stand-in
// never writes.
class VerbatimAnswerServer : public QTcpServer
{
public:
    explicit VerbatimAnswerServer(const QByteArray &answer)
        : m_answer(answer)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection may stand for several waiting sockets, so the queue is emptied
            // each time.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request head can arrive in several reads. The pieces are gathered until
                    // the blank line that ends the head, and the answer is held back until then.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    socket->write(m_answer);
                    // Closes only after the bytes just written have gone out, so the client gets
                    // the whole answer before the end of the connection.
                    socket->disconnectFromHost();
                });
                // Accepted sockets are children of the server and would otherwise stay until it
                // goes.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_answer;
    QByteArray m_request;
};

} // namespace

// The service, log, settings and home folder serve the whole run, while init gives each test or
// data row a new receive folder and a new container. Log lines therefore pile up across tests and
// are compared from a count taken beforehand, whereas the service's replies and request log start
// empty.
class TestMailAttachment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void proposals_data();
    void proposals();
    void nothingAskedForNothing();
    void savedWhereTheUserSays();
    void failuresLeaveTheOldFile_data();
    void failuresLeaveTheOldFile();
    void lengthAgainstTheBody_data();
    void lengthAgainstTheBody();
    void refusedAddressesAreNotRequested_data();
    void refusedAddressesAreNotRequested();
    void closedMidDownloadLeavesNothing();
    void twoDownloadsAtOnce();

private:
    QString target(const QString &name) const { return m_folder->filePath(name); }
    // Hidden files are listed too, so a temporary file with a leading dot would show up. The names
    // come sorted, and tests that expect two files rely on that order.
    QStringList folderFiles() const
    {
        return QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString address(const QString &path, const QString &scheme = QStringLiteral("http")) const
    {
        return scheme + QStringLiteral("://") + kFileHost + path;
    }
    QStringList failureLines();

    std::shared_ptr<AppContext> m_context;
    FakeService m_service;
    QTemporaryDir m_home;
    // Replaced in init, which removes the previous test's folder with whatever it still held.
    std::unique_ptr<QTemporaryDir> m_folder;
    UserSettingData m_settings;
    LogCapture m_log;
    // Turns null by itself when the container is deleted. The close test waits for that, and
    // cleanup can delete through it either way.
    QPointer<CTovaneMailContainer> m_container;
};

// Connects the program's global state to this test: context, log, user settings and network route.
// The log's folder is made before the log is bound to a file inside it. The settings are handed
// over by pointer, so m_settings must outlive their use until cleanupTestCase takes them back.
void TestMailAttachment::initTestCase()
{
    m_context = installContext();
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("IMLog"))));
    m_log.bind(m_context.get(), m_home.filePath(QStringLiteral("IMLog/Debug.log")));
    m_settings.strNewConfigIni = m_home.filePath(QStringLiteral("user.ini"));
    CommonFun::setUserSettings(&m_settings);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The host names under .test exist in no public DNS. Requests reach the service because it is
    // named as proxy in the environment, which Qt consults once system configuration is switched
    // on at the end of this method.
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    // Gives this one host a certificate outside the CA trusted above, so https to it fails while
    // https to kFileHost works.
    m_service.setTlsIdentity(kUntrustedHost, FakeService::TlsIdentity::Untrusted);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

void TestMailAttachment::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // The save dialog is expected to propose this folder, so it has to be set before a test opens
    // the dialog.
    UserConfig::setDefaulOpenPathRecevieFilePath(m_folder->path());
    m_service.clearReplies();
    // Tests compare exact request counts, so requests of the previous test must not be in the log.
    m_service.clearLog();
    m_container = new CTovaneMailContainer(0);
}

// After the close test the pointer is already null, and deleting null does nothing.
void TestMailAttachment::cleanup()
{
    delete m_container.data();
}

// The log thread is stopped before it and the writer are deleted, so it is not running while they
// go. The settings pointer is cleared because it points into this object.
void TestMailAttachment::cleanupTestCase()
{
    m_service.stop();
    CommonFun::setUserSettings(nullptr);
    m_log.thread->stop();
    delete m_log.thread;
    delete m_log.writer;
}

// Collects the log messages that begin with "attachment download". The callback turns other
// entries into empty strings and the filter then drops those, since ".+" needs at least one
// character. The log grows over the run, so callers note the count first and look at what follows
// it with mid().
QStringList TestMailAttachment::failureLines()
{
    return m_log.textsUpToNow([](const LogFileText::Entry &entry) {
        return entry.message.startsWith(QLatin1String("attachment download")) ? entry.message : QString();
    }).filter(QRegularExpression(QStringLiteral(".+")));
}

void TestMailAttachment::proposals_data()
{
    QTest::addColumn<QString>("resourceName");
    QTest::addColumn<QString>("proposedName");
    QTest::addColumn<QString>("filter");
    QTest::newRow("slash and colon") << "plans/2026:q1.pdf" << "plans_2026_q1.pdf" << "pdf(*.pdf)";
    // Dots are normally kept, but a name made of nothing else but ".." would mean the parent
    // folder, so both become underscores. No suffix is left for the filter.
    QTest::newRow("parent folder") << ".." << "__" << "(*.)";
    QTest::newRow("no dot") << "README" << "README" << "(*.)";
    // Seven of the nine replaced characters are here; slash and colon are in the first row. Each
    // becomes one underscore.
    QTest::newRow("all nine") << "a\\b*c?d\"e<f>g|h.txt" << "a_b_c_d_e_f_g_h.txt" << "txt(*.txt)";
    // Shown as "invoiceexe.txt" if the override stayed.
    QTest::newRow("right-to-left override")
        << QStringLiteral("invoice\u202Etxt.exe") << "invoicetxt.exe"
        << "exe(*.exe)";
    // Direction characters are removed, not replaced. The mark after ".pdf" matters for the filter
    // as well: left in place, it would become part of the suffix.
    QTest::newRow("isolates and marks")
        << QStringLiteral("\u2067a\u2069b\u200Fc\u061C\u202A.pdf\u200E") << "abc.pdf"
        << "pdf(*.pdf)";
}

// The dialog proposes the receive folder and the cleaned name; a cancel
// asks nothing of the service.
void TestMailAttachment::proposals()
{
    QFETCH(QString, resourceName);
    QFETCH(QString, proposedName);
    QFETCH(QString, filter);
    QString proposed;
    QString caption;
    QStringList filters;
    // The dialog runs inside slot_AttachmentDownLoad, so the closer has to exist before the call.
    // It notes what the dialog shows and then cancels it.
    DialogCloser closer([&](QFileDialog *dialog) {
        proposed = dialog->selectedFiles().value(0);
        caption = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->reject();
    });
    m_container->slot_AttachmentDownLoad(resourceName, address(QStringLiteral("/a.bin")));
    QCOMPARE(closer.seen(), 1);
    QCOMPARE(proposed, target(proposedName));
    QCOMPARE(caption, QObject::tr("saveas"));
    QCOMPARE(filters, QStringList { filter });
    QCOMPARE(m_container->runningDownloads(), 0);
    QCOMPARE(m_service.requests(kFileHost).size(), 0);
    QCOMPARE(folderFiles(), QStringList());
}

// An empty address opens no dialog, and startDownload called directly with an empty address or an
// empty target starts nothing. The counts are read straight after the calls, as no transfer should
// be under way.
void TestMailAttachment::nothingAskedForNothing()
{
    DialogCloser closer([](QFileDialog *dialog) { dialog->reject(); });
    m_container->slot_AttachmentDownLoad(QStringLiteral("a.pdf"), QString());
    m_container->startDownload(QString(), target(QStringLiteral("a.pdf")));
    m_container->startDownload(address(QStringLiteral("/a.bin")), QString());
    QCOMPARE(closer.seen(), 0);
    QCOMPARE(m_container->runningDownloads(), 0);
    QCOMPARE(m_service.requests(kFileHost).size(), 0);
}

// Chosen in the dialog, fetched through a redirect to https; a second
// download replaces the file that was there.
void TestMailAttachment::savedWhereTheUserSays()
{
    const QByteArray bytes = attachmentBytes(300 * 1024);
    // The step from http up to https is followed. The opposite direction is among the failures
    // below.
    m_service.setReply(kFileHost, QStringLiteral("/att/7"),
                       FakeReply().setStatus(302).addHeader(
                           "Location", address(QStringLiteral("/store/7"), "https").toLatin1()));
    m_service.setReply(kFileHost, QStringLiteral("/store/7"), FakeReply().setBody(bytes));
    const QString path = target(QStringLiteral("chosen.pdf"));
    // QVERIFY inside the lambda leaves only the lambda. If the choice fails, the checks after the
    // call have to catch it.
    DialogCloser closer([&](QFileDialog *dialog) { QVERIFY(DialogCloser::choose(dialog, path)); });
    m_container->slot_AttachmentDownLoad(QStringLiteral("report.pdf"), address(QStringLiteral("/att/7")));
    QCOMPARE(closer.seen(), 1);
    QCOMPARE(m_container->runningDownloads(), 1);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_container->runningDownloads(), 0, kFileWait);
    QCOMPARE(readFile(path), bytes);
    // Exactly one name in the folder means that no temporary file stayed beside the saved one.
    QCOMPARE(folderFiles(), QStringList { QStringLiteral("chosen.pdf") });
    QCOMPARE(m_service.requests(kFileHost, QStringLiteral("/store/7")).size(), 1);

    // 1000 bytes as hex make 2000, far fewer than the 307200 already in the file. Writing over the
    // old file without shortening it would leave a tail that the compare finds.
    const QByteArray newer = attachmentBytes(1000).toHex();
    m_service.setReply(kFileHost, QStringLiteral("/store/8"), FakeReply().setBody(newer));
    m_container->startDownload(address(QStringLiteral("/store/8")), path);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_container->runningDownloads(), 0, kFileWait);
    QCOMPARE(readFile(path), newer);
    QCOMPARE(folderFiles(), QStringList { QStringLiteral("chosen.pdf") });
}

// Each row gives an address, the answer served there and the status expected in the log line. The
// status is that of the answer that ended the transfer: 200 for a body that went wrong after a
// good head, 302 for a redirect not followed to an end, and empty where no HTTP answer arrived.
void TestMailAttachment::failuresLeaveTheOldFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("status");
    const QByteArray body = attachmentBytes(64 * 1024);
    // The connection ends after 16 KiB of a 64 KiB body.
    FakeReply cut = FakeReply().setBody(body);
    cut.cutAfter = 16 * 1024;
    FakeReply longer = FakeReply().setBody(body);
    // The head promises 65636 bytes and 65536 come, so the body looks complete except for the
    // count.
    longer.declaredLength = body.size() + 100;
    FakeReply stalled = FakeReply().setBody(body);
    stalled.stallAfter = 8 * 1024;
    const QString plain = QStringLiteral("http://") + kFileHost + QStringLiteral("/f");
    QTest::newRow("404") << plain << FakeReply().setStatus(404).setBody("gone") << "404";
    QTest::newRow("500") << plain << FakeReply().setStatus(500).setBody("broken") << "500";
    QTest::newRow("cut after data") << plain << cut << "200";
    QTest::newRow("declared length above the body") << plain << longer << "200";
    QTest::newRow("stall past the idle time-out") << plain << stalled << "200";
    QTest::newRow("compressed although asked for as stored")
        << plain
        << FakeReply().setBody(GzipBody::make("a.bin", 'x', 4000)).addHeader("Content-Encoding", "gzip")
        << "200";
    // The TLS handshake fails before any HTTP answer, which leaves the status empty.
    QTest::newRow("untrusted certificate")
        << QStringLiteral("https://") + kUntrustedHost + QStringLiteral("/f") << FakeReply().setBody(body) << "";
    // Only a 200 is the attachment: another answer that carries no network
    // error is a page, not the file.
    QTest::newRow("203 with a page")
        << plain << FakeReply().setStatus(203).setBody("a proxy's page") << "203";
    // A page that is not the file neither keeps the download going nor is
    // read to its end, however it comes: without end, or a byte every three
    // quarters of the idle time-out.
    const QByteArray page(4096, 'p');
    // One TiB stands for "without end". Sent in chunks, the page declares no length that could be
    // refused up front.
    FakeReply endlessPage = FakeReply().setStatus(404).setRepeatedBody(page, Q_INT64_C(1) << 40);
    endlessPage.chunked = true;
    QTest::newRow("404 with a page without end") << plain << endlessPage << "404";
    FakeReply tricklingPage = endlessPage;
    // Each byte comes before the idle time-out runs out, so an idle timer alone would never end
    // this transfer.
    tricklingPage.setThrottle(1, TimeoutScale::scaled(45000));
    QTest::newRow("404 with a page trickling") << plain << tricklingPage << "404";
    FakeReply endlessRedirect = endlessPage;
    endlessRedirect.setStatus(302).addHeader("Location", address(QStringLiteral("/nowhere")).toLatin1());
    QTest::newRow("redirect with a page without end") << plain << endlessRedirect << "302";
    FakeReply tricklingRedirect = tricklingPage;
    tricklingRedirect.setStatus(302).addHeader("Location", address(QStringLiteral("/nowhere")).toLatin1());
    QTest::newRow("redirect with a page trickling") << plain << tricklingRedirect << "302";
    // Qt follows 301, 302, 303, 305, 307 and 308 only: another 3xx, with a
    // Location or not, is an answer like any other, its page bounded.
    for (int status : { 300, 304, 399 }) {
        // Copied from the trickling page, so the chunked body and the throttle carry over and only
        // the status and the Location differ.
        FakeReply unfollowed = tricklingPage;
        unfollowed.setStatus(status).addHeader("Location",
                                               address(QStringLiteral("/nowhere")).toLatin1());
        QTest::newRow(
            qPrintable(QStringLiteral("%1 with a Location and a page trickling").arg(status)))
            << plain << unfollowed << QString::number(status);
    }
    FakeReply endlessUnfollowed = endlessPage;
    endlessUnfollowed.setStatus(300).addHeader("Location",
                                               address(QStringLiteral("/nowhere")).toLatin1());
    QTest::newRow("300 with a Location and a page without end")
        << plain << endlessUnfollowed << "300";
    // The target is a local file; following it would copy a file of this machine into the
    // download.
    QTest::newRow("redirect to a file")
        << plain << FakeReply().setStatus(302).addHeader("Location", "file:///etc/hostname") << "302";
    // The https host's own answer is the last one accepted, hence 302. The test serves a body at
    // /plain, which would replace the old file if the redirect were followed.
    QTest::newRow("redirect from https down to plain http")
        << QStringLiteral("https://") + kFileHost + QStringLiteral("/f")
        << FakeReply().setStatus(302).addHeader("Location",
                                                "http://" + kFileHost.toLatin1() + "/plain")
        << "302";
}

// Puts a known file at the target, runs the failing transfer over it, then checks the file, the
// folder and the log. The inner block closes the file, and so flushes it, before the download
// starts.
void TestMailAttachment::failuresLeaveTheOldFile()
{
    QFETCH(QString, url);
    QFETCH(FakeReply, reply);
    QFETCH(QString, status);
    const QUrl parsed(url);
    // Registered under the row's own host and path, since one row uses the untrusted host.
    m_service.setReply(parsed.host(), parsed.path(), reply);
    // What a followed downgrade would fetch.
    m_service.setReply(kFileHost, QStringLiteral("/plain"),
                       FakeReply().setBody("swapped on the way"));
    const QString path = target(QStringLiteral("kept.bin"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOld);
    }
    const int linesBefore = failureLines().size();
    m_container->startDownload(url, path);
    QCOMPARE(m_container->runningDownloads(), 1);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_container->runningDownloads(), 0, kFileWait);
    QCOMPARE(readFile(path), kOld);
    QCOMPARE(folderFiles(), QStringList { QStringLiteral("kept.bin") });
    // The status as text, empty when no answer came.
    QStringList lines;
    for (const QString &line : failureLines().mid(linesBefore))
        lines << line.trimmed();
    // With an empty status the text would end in a space. Both sides are trimmed, so that row
    // compares as "attachment download failed httpcode =".
    const QString expected = (QStringLiteral("attachment download failed httpcode = ") + status).trimmed();
    QVERIFY2(lines.contains(expected), qPrintable(lines.join(QLatin1Char('\n'))));
    // What the service sent of a page without end stays within what the
    // sockets hold besides the reply's buffer.
    for (const FakeRequest &request : m_service.requests(parsed.host(), parsed.path()))
        QVERIFY2(request.bodyBytesSent < 16 * 1024 * 1024, qPrintable(QString::number(request.bodyBytesSent)));
}

void TestMailAttachment::lengthAgainstTheBody_data()
{
    QTest::addColumn<QByteArray>("lengthHeader");
    QTest::addColumn<bool>("kept");
    // A chunked body whose head also declares a length: read as chunks, the
    // body is kept only when it holds the length declared; another reading
    // of the same answer would give another file.
    QTest::newRow("no length") << QByteArray() << true;
    QTest::newRow("the body's length") << QByteArrayLiteral("Content-Length: 3000\r\n") << true;
    QTest::newRow("more than the body") << QByteArrayLiteral("Content-Length: 3001\r\n") << false;
    QTest::newRow("less than the body") << QByteArrayLiteral("Content-Length: 2048\r\n") << false;
}

void TestMailAttachment::lengthAgainstTheBody()
{
    QFETCH(QByteArray, lengthHeader);
    QFETCH(bool, kept);
    const QByteArray body = attachmentBytes(3000);
    QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        + lengthHeader + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // Writes three chunks, each headed by 3e8, which is 1000 in hex. The size is fixed, so the
    // body's length must stay a multiple of 1000 or the last chunk's header would be wrong.
    for (int at = 0; at < body.size(); at += 1000)
        answer += QByteArray::number(1000, 16) + "\r\n" + body.mid(at, 1000) + "\r\n";
    // The chunk of size zero ends the body, so the answer is complete as chunks whatever
    // Content-Length says.
    answer += "0\r\n\r\n";
    VerbatimAnswerServer server(answer);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Straight to the server, not through the stand-in's proxy.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    // A failed check returns from the test early; the guard switches the proxy back on even then,
    // for the tests that follow.
    const auto restoreProxy = qScopeGuard([] { QNetworkProxyFactory::setUseSystemConfiguration(true); });
    const QString path = target(QStringLiteral("kept.bin"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOld);
    }
    m_container->startDownload(QStringLiteral("http://127.0.0.1:%1/f").arg(server.serverPort()), path);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_container->runningDownloads(), 0, kFileWait);
    // A matching or absent length replaces the old file with the 3000 bytes. The two differing
    // lengths, 3001 and 2048, leave it alone.
    QCOMPARE(readFile(path), kept ? body : kOld);
    QCOMPARE(folderFiles(), QStringList { QStringLiteral("kept.bin") });
}

// The first two rows are refused for their scheme. The third has an accepted scheme but an empty
// host between the second and third slash.
void TestMailAttachment::refusedAddressesAreNotRequested_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/hostname";
    QTest::newRow("ftp") << "ftp://files.tovane.test/a.bin";
    QTest::newRow("no host") << "http:///a.bin";
}

// Sends the address both ways, through the slot and directly. The refusal comes before the dialog,
// so the closer sees none, and each way writes one line, which makes two.
void TestMailAttachment::refusedAddressesAreNotRequested()
{
    QFETCH(QString, url);
    DialogCloser closer([](QFileDialog *dialog) { dialog->reject(); });
    const int linesBefore = failureLines().size();
    m_container->slot_AttachmentDownLoad(QStringLiteral("a.bin"), url);
    m_container->startDownload(url, target(QStringLiteral("a.bin")));
    QCOMPARE(closer.seen(), 0);
    QCOMPARE(m_container->runningDownloads(), 0);
    QCOMPARE(folderFiles(), QStringList());
    // Counts requests to every host, not just kFileHost.
    QCOMPARE(m_service.requestCount(), 0);
    const QStringList lines = failureLines().mid(linesBefore);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().startsWith(QLatin1String("attachment download refused")), qPrintable(lines.first()));
}

// Closes the window with two transfers open, one over an existing file and one to a new name.
// Neither may leave a trace: the old file keeps its bytes and new.bin never appears.
void TestMailAttachment::closedMidDownloadLeavesNothing()
{
    FakeReply slow = FakeReply().setBody(attachmentBytes(256 * 1024));
    // The answer stops after 32 of 256 KiB, so neither transfer can complete before the close.
    slow.stallAfter = 32 * 1024;
    m_service.setReply(kFileHost, QStringLiteral("/slow"), slow);
    const QString kept = target(QStringLiteral("kept.bin"));
    {
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOld);
    }
    m_container->startDownload(address(QStringLiteral("/slow")), kept);
    m_container->startDownload(address(QStringLiteral("/slow")), target(QStringLiteral("new.bin")));
    // Both are under way; their temporary files have no name in the folder
    // (or one that goes with them).
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kFileHost, QStringLiteral("/slow")).size(), 2,
                                 kFileWait);
    m_container->show();
    m_container->slot_close();
    // The container deletes itself after the close, seen here by the QPointer turning null. The
    // folder is checked only then, once its downloads have gone with it.
    WEB_TRY_VERIFY_WITH_TIMEOUT(m_container.isNull(), kFileWait);
    QCOMPARE(folderFiles(), QStringList { QStringLiteral("kept.bin") });
    QCOMPARE(readFile(kept), kOld);
}

// Runs two transfers in one container, over http and https, to show that their data and their
// targets stay apart. The second body is base64 text, so bytes that ended up in the wrong file
// would not match.
void TestMailAttachment::twoDownloadsAtOnce()
{
    const QByteArray first = attachmentBytes(200 * 1024);
    const QByteArray second = attachmentBytes(90 * 1024).toBase64();
    FakeReply paced = FakeReply().setBody(first);
    // 200 KiB in pieces of 16 KiB make 13 pieces with a pause between them, which gives the second
    // transfer time to run beside the first.
    paced.setThrottle(16 * 1024, 5);
    m_service.setReply(kFileHost, QStringLiteral("/one"), paced);
    m_service.setReply(kFileHost, QStringLiteral("/two"), FakeReply().setBody(second));
    m_container->startDownload(address(QStringLiteral("/one")), target(QStringLiteral("one.bin")));
    m_container->startDownload(address(QStringLiteral("/two"), "https"), target(QStringLiteral("two.txt")));
    QCOMPARE(m_container->runningDownloads(), 2);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_container->runningDownloads(), 0, kFileWait);
    QCOMPARE(readFile(target(QStringLiteral("one.bin"))), first);
    QCOMPARE(readFile(target(QStringLiteral("two.txt"))), second);
    QCOMPARE(folderFiles(), (QStringList { QStringLiteral("one.bin"), QStringLiteral("two.txt") }));
}

TOVANE_WEB_TEST_MAIN(TestMailAttachment)

#include "tst_mail_attachment.moc"
