// The partner applications' windows: mail, calendar and documents reached
// through their resolved links, the container by kind, and the greeting page
// of the activity icon in its inner browser.
#include "appcenter/chttpgetthirdpartyreallink.h"
#include "busrecorder.h"
#include "constants/endpointregistry.h"
#include "container/ctovanemailcontainer.h"
#include "core/commonfun.h"
#include "fakeservice.h"
#include "innerbrowserwithnobtn.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "mainwindowtestkit.h"
#include "operationstestkit.h"
#include "qcefview/ccefmanager.h"
#include "settings/userconfig.h"
#include "testenvironment.h"
#include "testmain.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QRegularExpression>

using namespace MainWindowTestKit;
using namespace OperationsTestKit;

namespace {

// The open containers by kind.
QMultiMap<int, CTovaneMailContainer *> mailContainers()
{
    // A multimap keeps two containers of one kind as two entries, so count(kind) == 1 in the cases
    // also proves that no duplicate was opened.
    QMultiMap<int, CTovaneMailContainer *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Only visible containers count: one that is hidden but still alive drops out of the
        // result, as after hide() in containerReusedAndMadeAnew().
        if (auto *container = qobject_cast<CTovaneMailContainer *>(top); container && container->isVisible())
            found.insert(container->kind(), container);
    }
    return found;
}

QList<InnerBrowserWithNoBtn *> innerBrowsers()
{
    return topLevelWindows<InnerBrowserWithNoBtn>();
}

} // namespace

// The cases share one main window, service and log, and Qt Test runs them in declaration order.
// Most container cases therefore remove what they opened, so that the next count starts from none.
class TestMainWindowMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void resolvedMail_data();
    void resolvedMail();
    void containerEvent();
    void containerReusedAndMadeAnew();
    void compactCalendarFromThePanel();
    void unresolvedLink_data();
    void unresolvedLink();
    void innerBrowserReused();
    void activityTipGoesAtTheFirstClick();

private:
    QStringList logTexts();

    MainWindowBed m_bed;
    Service m_service;
    LogCapture m_log;
};

QStringList TestMainWindowMail::logTexts()
{
    return m_log.textsUpToNow([](const LogFileText::Entry &entry) { return entry.message; });
}

void TestMainWindowMail::initTestCase()
{
    // The bed comes first because the log capture binds to its context and the service starts on
    // it.
    QVERIFY(m_bed.start(QStringLiteral("mail")));
    m_log.bind(&m_bed.context, TestSupport::makeCaseDir(QStringLiteral("maillog")) + "/Debug.log");
    QVERIFY(m_service.start(m_bed));
    // Set by hand, since no case here posts the connect event.
    CommonFun::setConnected(true);
    window();
}

void TestMainWindowMail::init()
{
    // Runs before each data row too. Without it the requests made by resolvedMail() would still be
    // logged when containerEvent() expects none for the same hosts.
    m_service.fake().clearLog();
}

void TestMainWindowMail::cleanupTestCase()
{
    // The last case leaves its greeting page open. The list is a copy, so deleting while walking
    // it is sound.
    for (InnerBrowserWithNoBtn *browser : innerBrowsers())
        delete browser;
    m_bed.stop();
    // The thread is stopped before it and the writer are deleted, so it cannot write through a
    // freed writer.
    m_log.thread->stop();
    delete m_log.thread;
    delete m_log.writer;
}

void TestMainWindowMail::resolvedMail_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("kind");
    // The button number goes in and the container kind comes out: 10 gives 0, 11 gives 1, 12 gives
    // 2.
    QTest::newRow("mail") << 10 << getUrlIdsOauth20AuthorizeAppClient2() << 0;
    QTest::newRow("calendar") << 11 << getUrlCalendarExecuteNewCalendarForPC() << 1;
    QTest::newRow("documents") << 12 << getUrlWdRoot() << 2;
}

void TestMainWindowMail::resolvedMail()
{
    QFETCH(int, type);
    QFETCH(QString, link);
    QFETCH(int, kind);
    const QUrl url(link);
    const QByteArray target = QByteArrayLiteral("https://partner.tovane.test/app/") + QByteArray::number(kind);
    // A link without a path is requested as "/", so the reply has to be registered under that. The
    // redirect's target differs by kind, and the container must end up on it, not on the link that
    // was clicked.
    m_service.fake().setReply(url.host(), url.path().isEmpty() ? QStringLiteral("/") : url.path(),
                              FakeReply().setStatus(302).addHeader("Location", target));
    window()->slot_buttonClicked(type);
    QTRY_COMPARE(mailContainers().count(kind), 1);
    CTovaneMailContainer *container = mailContainers().value(kind);
    QCOMPARE(container->address(), QString::fromLatin1(target));
    // Left open, the documents container would be found by containerEvent(), which waits for
    // exactly one container of kind 2.
    delete container;
}

void TestMainWindowMail::containerEvent()
{
    const QString address = QStringLiteral("https://docs.tovane.test/d/1?ticket=secret");
    // The event carries a finished address and its kind, so the resolving step behind the buttons
    // is not needed.
    postFromStandin(4945, payload(address, qint32(2)));
    QTRY_COMPARE(mailContainers().count(2), 1);
    // The container gets the address whole, ticket included; it is only the log that must not show
    // it.
    QCOMPARE(mailContainers().value(2)->address(), address);
    // No link was resolved for it.
    for (const QString &link : { getUrlIdsOauth20AuthorizeAppClient2(), getUrlWdRoot() })
        QCOMPARE(m_service.fake().requests(QUrl(link).host()).size(), 0);
    // Nothing writes the ticket down.
    QCOMPARE(logTexts().filter(QStringLiteral("secret")), QStringList());
    delete mailContainers().value(2);
}

// A second address goes to the open container of its kind; after its close
// the next one makes a new container.
void TestMainWindowMail::containerReusedAndMadeAnew()
{
    postFromStandin(4945, payload(QStringLiteral("https://calendar.tovane.test/c/1"), qint32(1)));
    QTRY_COMPARE(mailContainers().count(1), 1);
    // The guarded pointer turns null when the container is destroyed, which lets the case wait for
    // the deletion without touching freed memory.
    QPointer<CTovaneMailContainer> first = mailContainers().value(1);
    // Hidden but not closed: the next event has to bring this same container back with the new
    // address.
    first->hide();
    postFromStandin(4945, payload(QStringLiteral("https://calendar.tovane.test/c/2"), qint32(1)));
    QTRY_VERIFY(first->isVisible());
    QCOMPARE(mailContainers().values(1), QList<CTovaneMailContainer *> { first.data() });
    QCOMPARE(first->address(), QStringLiteral("https://calendar.tovane.test/c/2"));

    first->slot_close();
    QTRY_VERIFY(first.isNull());
    postFromStandin(4945, payload(QStringLiteral("https://calendar.tovane.test/c/3"), qint32(1)));
    QTRY_COMPARE(mailContainers().count(1), 1);
    CTovaneMailContainer *second = mailContainers().value(1);
    QVERIFY(second != first.data());
    QCOMPARE(second->address(), QStringLiteral("https://calendar.tovane.test/c/3"));
    // The main window closes the container of a kind it is asked to forget.
    QPointer<CTovaneMailContainer> forgotten = second;
    window()->slot_closeTovaneMailContainer(1);
    QTRY_VERIFY(forgotten.isNull());
    // No container of kind 1 is left now; the repeated call only has to return.
    window()->slot_closeTovaneMailContainer(1);
}

void TestMainWindowMail::compactCalendarFromThePanel()
{
    postFromStandin(4945, payload(QStringLiteral("https://calendar.tovane.test/scalendar"), qint32(4)));
    QTRY_COMPARE(mailContainers().count(4), 1);
    CTovaneMailContainer *compact = mailContainers().value(4);
    QCOMPARE(compact->width(), 532);
    // isHidden() is about the button itself, whereas isVisible() would also be false if merely its
    // parent were hidden.
    QVERIFY(compact->findChild<QWidget *>(QStringLiteral("btnMax"))->isHidden());
    delete compact;
}

void TestMainWindowMail::unresolvedLink_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("notice");
    QTest::newRow("mail") << 0 << "mailDisconnect";
    QTest::newRow("documents") << 2 << "offlineretryonline";
}

void TestMainWindowMail::unresolvedLink()
{
    QFETCH(int, kind);
    QFETCH(QString, notice);
    // Compared with the count afterwards, so the case does not depend on none being open.
    const int before = mailContainers().count(kind);
    // A link that cannot be resolved answers (false, "").
    auto *resolver = new CHttpGetThirdPartyRealLink;
    // The signal passes only a bool and a string, so the kind travels as a property of the
    // resolver.
    resolver->setProperty("type", kind);
    connect(resolver,
            qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
            window(), &CMainWindowNew::slot_GetMailThirdPartyRealLinkFinish);
    QString seen;
    // Armed before the request, because a modal notice holds up the code that opens it until it is
    // closed. The text it showed lands in seen.
    closeNextModal(&seen);
    resolver->GetThirdPartyRealLink(QString(), false);
    QTRY_VERIFY(!seen.isEmpty());
    QVERIFY2(seen.contains(mainWindowText(notice.toLatin1().constData())), qPrintable(seen));
    QCOMPARE(mailContainers().count(kind), before);
}

void TestMainWindowMail::innerBrowserReused()
{
    const QString page = QStringLiteral("https://pages.tovane.test/wish.html");
    m_service.fake().setReply(QStringLiteral("pages.tovane.test"), QStringLiteral("/wish.html"),
                              FakeReply());
    postFromStandin(4941, payload(qint32(600), qint32(400), page));
    QTRY_COMPARE(innerBrowsers().size(), 1);
    InnerBrowserWithNoBtn *first = innerBrowsers().first();
    postFromStandin(4941, payload(qint32(600), qint32(400), page));
    QCOMPARE(innerBrowsers(), QList<InnerBrowserWithNoBtn *> { first });
    QVERIFY(first->isVisible());
    // Closed, it is made anew by the next request.
    QPointer<InnerBrowserWithNoBtn> closed = first;
    first->slot_close();
    // The next request is posted only once the old browser is gone, so the one found afterwards
    // must be new.
    QTRY_VERIFY(closed.isNull());
    postFromStandin(4941, payload(qint32(600), qint32(400), page));
    QTRY_COMPARE(innerBrowsers().size(), 1);
    QVERIFY(innerBrowsers().first()->isVisible());
}

void TestMainWindowMail::activityTipGoesAtTheFirstClick()
{
    // innerBrowserReused() leaves a browser open, which would spoil the counts below.
    for (InnerBrowserWithNoBtn *browser : innerBrowsers())
        browser->slot_close();
    QTRY_COMPARE(innerBrowsers().size(), 0);
    // The flag has to start false, or finding it true after the click would prove nothing.
    QVERIFY(!UserConfig::getActivityActivityWidgetOpen());
    // The skin puts the tip up when the switches allow it.
    window()->applySavedSkin();
    // The tip must exist first, otherwise its absence after the click would pass without any
    // removal.
    QVERIFY(window()->findChild<QWidget *>(QStringLiteral("activityTipLabel")));
    window()->slot_openInnerBrowser();
    QVERIFY(!window()->findChild<QWidget *>(QStringLiteral("activityTipLabel")));
    QVERIFY(UserConfig::getActivityActivityWidgetOpen());
    QTRY_COMPARE(innerBrowsers().size(), 1);
    InnerBrowserWithNoBtn *greeting = innerBrowsers().first();
    // A second click keeps the same page; comparing the lists catches both a replacement and an
    // extra browser.
    window()->slot_openInnerBrowser();
    QCOMPARE(innerBrowsers(), QList<InnerBrowserWithNoBtn *> { greeting });
}

// The comma expression runs the browser preparation before the tray host starts, and the inner
// parentheses keep both calls one macro argument.
TOVANE_TEST_MAIN_PREPARED(TestMainWindowMail, QApplication,
                          (CCefManager::prepareApplication(), TestSupport::TrayHost::start()))
#include "tst_mainwindow_mail.moc"
