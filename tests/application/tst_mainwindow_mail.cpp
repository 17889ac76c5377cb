// The partner applications' windows: mail, calendar and documents reached
// through their resolved links, the container by kind, and the greeting page
// of the activity icon in its inner browser.
#include "appcenter/chttpgetthirdpartyreallink.h"
#include "busrecorder.h"
#include "constants/endpointregistry.h"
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

QString text(const char *key)
{
    return QCoreApplication::translate("CMainWindowNew", key);
}

QList<InnerBrowserWithNoBtn *> innerBrowsers()
{
    QList<InnerBrowserWithNoBtn *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *browser = qobject_cast<InnerBrowserWithNoBtn *>(top))
            found.append(browser);
    }
    return found;
}

} // namespace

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
    void unresolvedLink_data();
    void unresolvedLink();
    void innerBrowserReused();
    void activityTipGoesAtTheFirstClick();

private:
    QStringList containers();

    MainWindowBed m_bed;
    Service m_service;
    LogCapture m_log;
};

QStringList TestMainWindowMail::containers()
{
    return m_log.textsUpToNow([](const LogFileText::Entry &entry) {
        return entry.message.contains(QLatin1String("CTovaneMailContainer")) ? entry.message
                                                                           : QString();
    }).filter(QRegularExpression(QStringLiteral(".+")));
}

void TestMainWindowMail::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("mail")));
    m_log.bind(&m_bed.context, TestSupport::makeCaseDir(QStringLiteral("maillog")) + "/Debug.log");
    QVERIFY(m_service.start(m_bed));
    CommonFun::setConnected(true);
    window();
}

void TestMainWindowMail::init()
{
    m_service.fake().clearLog();
}

void TestMainWindowMail::cleanupTestCase()
{
    for (InnerBrowserWithNoBtn *browser : innerBrowsers())
        delete browser;
    m_bed.stop();
    m_log.thread->stop();
    delete m_log.thread;
    delete m_log.writer;
}

void TestMainWindowMail::resolvedMail_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("kind");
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
    m_service.fake().setReply(url.host(), url.path().isEmpty() ? QStringLiteral("/") : url.path(),
                              FakeReply().setStatus(302).addHeader("Location", target));
    const int before = containers().size();
    window()->slot_buttonClicked(type);
    QTRY_COMPARE(containers().size(), before + 1);
    QCOMPARE(containers().last(), QStringLiteral("window not available: CTovaneMailContainer kind %1 %2")
                                      .arg(kind)
                                      .arg(QString::fromLatin1(target)));
}

void TestMainWindowMail::containerEvent()
{
    const int before = containers().size();
    postFromStandin(4945, payload(QStringLiteral("https://docs.tovane.test/d/1?ticket=secret"), qint32(2)));
    QTRY_COMPARE(containers().size(), before + 1);
    // Straight to the container; the ticket is not written down.
    QCOMPARE(containers().last(),
             QStringLiteral("window not available: CTovaneMailContainer kind 2 https://docs.tovane.test/d/1"));
    // No link was resolved for it.
    for (const QString &link : { getUrlIdsOauth20AuthorizeAppClient2(), getUrlWdRoot() })
        QCOMPARE(m_service.fake().requests(QUrl(link).host()).size(), 0);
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
    const int before = containers().size();
    // A link that cannot be resolved answers (false, "").
    auto *resolver = new CHttpGetThirdPartyRealLink;
    resolver->setProperty("type", kind);
    connect(resolver,
            qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
            window(), &CMainWindowNew::slot_GetMailThirdPartyRealLinkFinish);
    QString seen;
    closeNextModal(&seen);
    resolver->GetThirdPartyRealLink(QString(), false);
    QTRY_VERIFY(!seen.isEmpty());
    QVERIFY2(seen.contains(text(notice.toLatin1().constData())), qPrintable(seen));
    QCOMPARE(containers().size(), before);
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
    QTRY_VERIFY(closed.isNull());
    postFromStandin(4941, payload(qint32(600), qint32(400), page));
    QTRY_COMPARE(innerBrowsers().size(), 1);
    QVERIFY(innerBrowsers().first()->isVisible());
}

void TestMainWindowMail::activityTipGoesAtTheFirstClick()
{
    for (InnerBrowserWithNoBtn *browser : innerBrowsers())
        browser->slot_close();
    QTRY_COMPARE(innerBrowsers().size(), 0);
    QVERIFY(!UserConfig::getActivityActivityWidgetOpen());
    // The skin puts the tip up when the switches allow it.
    window()->applySavedSkin();
    QVERIFY(window()->findChild<QWidget *>(QStringLiteral("activityTipLabel")));
    window()->slot_openInnerBrowser();
    QVERIFY(!window()->findChild<QWidget *>(QStringLiteral("activityTipLabel")));
    QVERIFY(UserConfig::getActivityActivityWidgetOpen());
    QTRY_COMPARE(innerBrowsers().size(), 1);
    InnerBrowserWithNoBtn *greeting = innerBrowsers().first();
    window()->slot_openInnerBrowser();
    QCOMPARE(innerBrowsers(), QList<InnerBrowserWithNoBtn *> { greeting });
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowMail, QApplication,
                          (CCefManager::prepareApplication(), TestSupport::TrayHost::start()))
#include "tst_mainwindow_mail.moc"
