// The mail, calendar and document container: its kind table, the compact
// calendar's widths and reload, reopening, the deferred close and the links
// a page asks to open outside.
#include "childprocess.h"
#include "container/ctovanemailcontainer.h"
#include "controlstestkit.h"
#include "fakeservice.h"
#include "mail/kemailinnerbrowner.h"
#include "mailpagefixture.h"
#include "qcefview/qmailcefview.h"
#include "trayhost.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

using namespace ControlsTestKit;
using namespace MailPageFixture;

namespace {

// The tests and the child case both take their limits from the primary screen here, so the
// expected sizes follow the machine and are not fixed numbers.
QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The search goes through all levels below the container by object name. A name that matches
// nothing gives null, and callers use the result unchecked, so the names must match the form's.
QWidget *containerPart(QWidget *container, const char *name)
{
    return container->findChild<QWidget *>(QLatin1String(name));
}

// The container's own title label, not the chrome's.
QLabel *titleLabel(QWidget *container)
{
    return containerPart(container, "titleWidget")
        ->findChild<QLabel *>(QStringLiteral("webViewTitle"));
}

QWidget *chromeBar(QWidget *container)
{
    return containerPart(container, "webWidget")
        ->findChild<QWidget *>(QStringLiteral("buttonWidget"));
}

// The name belongs to a holder widget; the button itself is found by type inside it.
QPushButton *innerButton(QWidget *container, const char *name)
{
    return containerPart(container, name)->findChild<QPushButton *>();
}

} // namespace

// At factor 2 the form is larger than the tray host's work area.
TOVANE_CHILD_CASE(factorTwoContainers)
{
    Q_UNUSED(args)
    auto context = ControlsTestKit::installContext();
    for (int kind : { 0, 1, 2, 3, 4 }) {
        QPointer<CTovaneMailContainer> container = new CTovaneMailContainer(kind);
        container->show();
        // A non-zero return reaches factorTwoStartsAtTheWorkArea as the child's exit code and
        // fails it there.
        if (!QTest::qWaitForWindowExposed(container))
            return 1;
        const QSize start = container->size();
        // A drag of the bottom-right corner inwards: the mouse minimum,
        // s(1248) x s(680), is larger than the work area.
        const QPoint corner(container->width() - 2, container->height() - 2);
        // The events follow the order of a real drag: a move with no button, a press, a move with
        // the button held, a release. sendEvent delivers each one before it returns, so none can
        // overtake another.
        QMouseEvent hover(QEvent::MouseMove, corner, container->mapToGlobal(corner), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(container, &hover);
        QMouseEvent press(QEvent::MouseButtonPress, corner, container->mapToGlobal(corner),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(container, &press);
        const QPoint inside = corner - QPoint(400, 300);
        QMouseEvent drag(QEvent::MouseMove, inside, container->mapToGlobal(inside), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(container, &drag);
        QMouseEvent release(QEvent::MouseButtonRelease, inside, container->mapToGlobal(inside),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(container, &release);
        QCoreApplication::processEvents();
        // The parent test searches for this text literally, so the format here and the strings
        // there must change together.
        std::printf("kind%d=%dx%d after=%dx%d\n", kind, start.width(), start.height(),
                    container->width(), container->height());
        // Deleted directly: close() would only start the deferred close that
        // closeFromOutsideIsDeferred checks.
        delete container;
    }
    const QRect area = workArea();
    std::printf("area=%dx%d\n", area.width(), area.height());
    // Output to a pipe is usually buffered, so it is flushed before the case hands back control.
    std::fflush(stdout);
    return 0;
}

// The fake service and the two page addresses are set up once and shared. Each test makes its own
// containers and leaves those on the heap to cleanup(), so an early return from a failed check
// does not carry windows into the next test.
class TestMailContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void kindTable_data();
    void kindTable();
    void factorTwoStartsAtTheWorkArea();
    void compactCalendarFrame();
    void compactCalendarWidths();
    void modifiedDataReloads();
    void openUrlReloadsAndShows();
    void titleFromThePage();
    void closeFromOutsideIsDeferred();
    void closeButtonClosesAtOnce();
    void openUrlByLocal_data();
    void openUrlByLocal();

private:
    std::shared_ptr<AppContext> m_context;
    FakeService m_service;
    QString m_inbox;
    QString m_calendar;
};

void TestMailContainer::initTestCase()
{
    m_context = installContext();
    // The service has to run before traffic is routed to it, and both come before any container
    // loads a page.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::routeThrough(&m_service));
    m_inbox = serve(&m_service, QStringLiteral("inbox"), QStringLiteral("Inbox"));
    m_calendar = serve(&m_service, QStringLiteral("scalendar"), QStringLiteral("Calendar"));
}

void TestMailContainer::cleanupTestCase()
{
    m_service.stop();
}

void TestMailContainer::cleanup()
{
    // Guarded pointers, because deleting one container might take another with it. Such an entry
    // reads as null by its turn, and deleting null does nothing.
    QList<QPointer<CTovaneMailContainer>> open;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *container = qobject_cast<CTovaneMailContainer *>(widget))
            open << container;
    }
    qDeleteAll(open);
    // openUrlByLocal installs a launcher from its own stack, so the pointer must be dropped before
    // another test could use it.
    ShellLauncher::setCurrent(nullptr);
}

void TestMailContainer::kindTable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("titleKey");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("tinted");
    QTest::newRow("mail") << 0 << "tovanemail" << QSize(1248, 680) << false;
    QTest::newRow("calendar") << 1 << "keCalendar" << QSize(1248, 680) << false;
    QTest::newRow("documents") << 2 << "onlineDoc" << QSize(1248, 680) << true;
    QTest::newRow("group documents") << 3 << "mucOnlineDoc" << QSize(1248, 680) << true;
    QTest::newRow("compact calendar") << 4 << "keCalendar" << QSize(532, 680) << false;
    // A number outside the table gets its own title key but the size and plain look of mail.
    QTest::newRow("unknown kind") << 7 << "lumex" << QSize(1248, 680) << false;
}

void TestMailContainer::kindTable()
{
    QFETCH(int, kind);
    QFETCH(QString, titleKey);
    QFETCH(QSize, size);
    QFETCH(bool, tinted);
    auto *container = new CTovaneMailContainer(kind);
    // Without a translation tr() returns the key itself, so the comparison works with or without a
    // loaded catalogue.
    const QString title = QObject::tr(titleKey.toLatin1().constData());
    QCOMPARE(container->windowTitle(), title);
    QCOMPARE(container->size(), size);
    const QRect area = workArea();
    // The window starts centred: on a 1920x1040 area a 1248x680 form goes to (336, 180), and the
    // 532 wide compact calendar to (694, 180).
    QCOMPARE(container->pos(),
             QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2));
    // The container is not shown yet, so isVisible() would be false for each kind. isVisibleTo()
    // tells whether the bar would appear once the container does.
    QCOMPARE(chromeBar(container)->isVisibleTo(container), tinted);
    // Untinted kinds leave the label empty although the window title is set.
    QCOMPARE(titleLabel(container)->text(), tinted ? title : QString());
    if (tinted)
        QVERIFY(chromeBar(container)->styleSheet().contains(QLatin1String("#F7F9FD")));

    // The compact calendar loses its maximise button with its address.
    QVERIFY(!containerPart(container, "btnMax")->isHidden());
    container->openUrl(m_inbox, kind);
    QCOMPARE(containerPart(container, "btnMax")->isHidden(), kind == 4);
    QVERIFY(container->isVisible());
    QCOMPARE(container->size(), size);
    // The load runs asynchronously, so the test waits until the service has seen the request. This
    // covers the unknown kind too.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kHost, QStringLiteral("/mail/inbox.html")).isEmpty(),
                                 false, kWait);
}

void TestMailContainer::factorTwoStartsAtTheWorkArea()
{
    // 192 is twice the usual 96, which gives the child factor 2. The value goes back to 96 before
    // the first check, so a failure cannot leave it set for later tests.
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("factorTwoContainers"));
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const QString output = QString::fromUtf8(result.standardOutput);
    const QRect area = workArea();
    // A precondition of the test: 2496x1360 is 1248x680 doubled. On a larger screen nothing would
    // be clamped and the expected strings would not apply.
    QVERIFY2(area.width() < 2496 && area.height() < 1360, "the work area is smaller than the form");
    // The drag ends at the minimum height and the work area's width.
    const QString full = QStringLiteral("%1x%2").arg(area.width()).arg(area.height());
    const QString dragged = QStringLiteral("%1x1360").arg(area.width());
    for (int kind : { 0, 1, 2, 3 }) {
        // With a 1920x1040 area the line for mail reads "kind0=1920x1040 after=1920x1360": clamped
        // at the start, then pushed up to the minimum height by the drag.
        QVERIFY2(output.contains(QStringLiteral("kind%1=%2 after=%3").arg(kind).arg(full, dragged)),
                 qPrintable(output));
    }
    // The compact calendar is not clamped and is not resized by the mouse.
    QVERIFY2(output.contains(QStringLiteral("kind4=1064x1360 after=1064x1360")), qPrintable(output));
}

void TestMailContainer::compactCalendarFrame()
{
    auto *container = new CTovaneMailContainer(4);
    container->openUrl(m_calendar, 4);
    QVERIFY(QTest::qWaitForWindowExposed(container));
    const QRect before = container->geometry();

    // Edges show the arrow; a corner drag moves the window instead.
    QTest::mouseMove(container, QPoint(container->width() / 2, 100));
    // One pixel in from the left border. The move to the middle beforehand makes this a real
    // change of position.
    QTest::mouseMove(container, QPoint(1, 300));
    WEB_TRY_COMPARE(container->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(container, QPoint(container->width() - 1, container->height() - 1));
    WEB_TRY_COMPARE(container->cursor().shape(), Qt::ArrowCursor);

    // A double-click on the title band does not maximise it.
    QTest::mouseDClick(container, Qt::LeftButton, Qt::NoModifier, QPoint(200, 15));
    // Lets a queued change of window state take effect before the geometry is compared.
    QCoreApplication::processEvents();
    QCOMPARE(container->geometry(), before);

    // Other kinds keep the family's edges.
    auto *mail = new CTovaneMailContainer(0);
    mail->openUrl(m_inbox, 0);
    QVERIFY(QTest::qWaitForWindowExposed(mail));
    // The same two points as for the compact calendar, so the arrow there comes from its kind and
    // not from a point that misses the edge.
    QTest::mouseMove(mail, QPoint(mail->width() / 2, 100));
    QTest::mouseMove(mail, QPoint(1, 300));
    WEB_TRY_COMPARE(mail->cursor().shape(), Qt::SizeHorCursor);
}

void TestMailContainer::compactCalendarWidths()
{
    auto *container = new CTovaneMailContainer(4);
    container->openUrl(m_calendar, 4);
    const int height = container->height();
    container->slot_isExpanded(true);
    QCOMPARE(container->width(), 1166);
    // The same word again changes nothing, even after the width moved.
    container->setFixedWidth(700);
    // 700 is neither the narrow 532 nor the wide 1166, so keeping it shows that the repeated call
    // sets no width at all.
    container->slot_isExpanded(true);
    QCOMPARE(container->width(), 700);
    container->slot_isExpanded(false);
    QCOMPARE(container->width(), 532);
    QCOMPARE(container->height(), height);
    QVERIFY(!container->isExpanded());

    // Only the compact calendar widens.
    auto *calendar = new CTovaneMailContainer(1);
    calendar->openUrl(m_calendar, 1);
    calendar->slot_isExpanded(true);
    QCOMPARE(calendar->width(), 1248);
    // The flag is refused along with the width, so it cannot claim a state the window does not
    // have.
    QVERIFY(!calendar->isExpanded());
}

void TestMailContainer::modifiedDataReloads()
{
    auto *container = new CTovaneMailContainer(4);
    const QString path = QStringLiteral("/mail/scalendar.html");
    container->openUrl(m_calendar, 4);
    // The counts in this test add up over both containers: 1 for this load, 2 with the plain
    // calendar's, 3 after the reload.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kHost, path).size(), 1, kWait);
    // The script further down needs a loaded page to run in.
    WEB_TRY_VERIFY_WITH_TIMEOUT(pageReady(container->findChild<QMailCefView *>()), kWait);
    container->slot_isExpanded(true);

    // Other notices, and this one to other kinds, change nothing.
    container->slot_noticeMessage(QStringLiteral("saved"));
    // The word is matched with its case, so the lower-case form is ignored.
    container->slot_noticeMessage(QStringLiteral("modifieddata"));
    QCOMPARE(container->width(), 1166);
    auto *calendar = new CTovaneMailContainer(1);
    calendar->openUrl(m_calendar, 1);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kHost, path).size(), 2, kWait);
    calendar->slot_noticeMessage(QStringLiteral("MODIFIEDDATA"));
    QCOMPARE(calendar->width(), 1248);

    // The page's word through the bridge: narrow again, the stored address
    // loaded again, the expanded flag kept.
    run(container->findChild<QMailCefView *>(),
        QStringLiteral("messageObject.noticeMessage('x MODIFIEDDATA y'); 1"));
    // The word stood between other text, so it is looked for inside the notice, not compared with
    // the whole of it.
    WEB_TRY_COMPARE_WITH_TIMEOUT(container->width(), 532, kWait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kHost, path).size(), 3, kWait);
    // Flag and width now disagree: expanded, yet 532 wide. By the rule in compactCalendarWidths,
    // another slot_isExpanded(true) would leave the width alone until a false has come.
    QVERIFY(container->isExpanded());
    // Gives a second, queued reload the chance to show up; one notice must cause one load.
    QCoreApplication::processEvents();
    QCOMPARE(m_service.requests(kHost, path).size(), 3);
}

void TestMailContainer::openUrlReloadsAndShows()
{
    QPointer<CTovaneMailContainer> container = new CTovaneMailContainer(0);
    container->openUrl(m_inbox, 0);
    QVERIFY(QTest::qWaitForWindowExposed(container));
    container->hide();
    // A page with its own path, so a request for it can only come from the second openUrl.
    const QString other = serve(&m_service, QStringLiteral("other"), QStringLiteral("Other"));
    container->openUrl(other, 0);
    // Checked without waiting: openUrl shows a hidden window before it returns, whatever the state
    // of the load.
    QVERIFY(container->isVisible());
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_service.requests(kHost, QStringLiteral("/mail/other.html")).size(), 1,
                                 kWait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(container->windowTitle(), QStringLiteral("Other"), kWait);
}

void TestMailContainer::titleFromThePage()
{
    auto *container = new CTovaneMailContainer(2);
    // An empty title is taken as it is and clears the window title; there is no fallback to the
    // kind's.
    container->slot_titleChanged(QString());
    QCOMPARE(container->windowTitle(), QString());
    // The label keeps the kind's title.
    QCOMPARE(titleLabel(container)->text(), QObject::tr("onlineDoc"));
    container->slot_titleChanged(QStringLiteral("Report"));
    QCOMPARE(container->windowTitle(), QStringLiteral("Report"));
}

void TestMailContainer::closeFromOutsideIsDeferred()
{
    QPointer<CTovaneMailContainer> container = new CTovaneMailContainer(1);
    // Built as kind 1 but opened as kind 3, so the number in the signal tells which of the two is
    // reported.
    container->openUrl(m_calendar, 3);
    QVERIFY(QTest::qWaitForWindowExposed(container));
    QSignalSpy closed(container.data(), &CTovaneMailContainer::signal_close);
    // close() returns false because the container refuses the close event for now. It stays
    // visible and silent, and goes later by itself.
    QVERIFY(!container->close());
    QVERIFY(container && container->isVisible());
    QCOMPARE(closed.size(), 0);
    // The container deletes itself. The spy keeps its own copy of the arguments, so they can still
    // be read afterwards.
    WEB_TRY_VERIFY_WITH_TIMEOUT(container.isNull(), kWait);
    // The kind of the last address.
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().first().toInt(), 3);
}

void TestMailContainer::closeButtonClosesAtOnce()
{
    QPointer<CTovaneMailContainer> container = new CTovaneMailContainer(0);
    container->openUrl(m_inbox, 0);
    QVERIFY(QTest::qWaitForWindowExposed(container));
    QSignalSpy closed(container.data(), &CTovaneMailContainer::signal_close);
    QTest::mouseClick(innerButton(container, "btnClose"), Qt::LeftButton);
    // Unlike close(), the click has sent the signal and hidden the window by the time it returns;
    // only the deletion comes later.
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().first().toInt(), 0);
    QVERIFY(!container->isVisible());
    WEB_TRY_VERIFY_WITH_TIMEOUT(container.isNull(), kWait);
    // Counted again after the deletion, since tearing down must not send the signal twice.
    QCOMPARE(closed.size(), 1);
}

void TestMailContainer::openUrlByLocal_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    // The query must reach the launcher unchanged. Of the schemes listed, http and https are
    // passed on and the rest are dropped without a call.
    QTest::newRow("http") << "http://www.tovane.test/a?b=1" << true;
    QTest::newRow("https") << "https://www.tovane.test/a" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("mailto") << "mailto:a@tovane.test" << false;
    QTest::newRow("custom scheme") << "tovane-tool://run?x=1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMailContainer::openUrlByLocal()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    // Records addresses instead of opening them, and must be current before the slot runs.
    RecordingLauncher launcher;
    ShellLauncher::setCurrent(&launcher);
    CTovaneMailContainer container(0);
    container.slot_OpenUrlByLocal(address);
    // Comparing whole lists also catches an address opened twice, or one opened for a refused row.
    QCOMPARE(launcher.urls, opened ? QList<QUrl>{ QUrl(address) } : QList<QUrl>());
}

// The statements after the application type are pasted in by the macro and keep their order. If
// the tray host does not start, the program ends with 1 and the browser preparation is not
// reached.
TOVANE_TEST_MAIN_PREPARED(TestMailContainer, QApplication,
                          if (!TestSupport::TrayHost::start()) return 1;
                          CCefManager::prepareApplication())

#include "tst_mail_container.moc"
