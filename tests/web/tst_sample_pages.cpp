// The demo's mail, calendar and document pages, as the dev service serves
// them, opened from files in the engine: each draws its own look from its own
// file (no resource of another host), shows the demo's data in Chinese, the
// calendars mark the day they are opened on as today and agree on its
// entries, and the mailbox's "在新窗口打开" opens the mail it was clicked on,
// alone.
#include "webfixtures.h"
#include "webpagewait.h"
#include "webtestmain.h"

#include <QDate>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <utility>

namespace {

// A page that keeps the windows its page opens, as its children.
class WindowOpeningPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    QList<QPointer<QWebEnginePage>> opened;

protected:
    QWebEnginePage *createWindow(WebWindowType) override
    {
        auto *page = new QWebEnginePage(profile(), this);
        opened.append(page);
        return page;
    }
};

QVariant valueOf(QWebEnginePage *page, const QString &script)
{
    QVariant value;
    if (!WebPageWait::runScript(page, script, &value))
        return QStringLiteral("<no result>");
    return value;
}

} // namespace

class TestSamplePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageDrawsTheDemosData_data();
    void pageDrawsTheDemosData();
    void calendarsShowToday();
    void newWindowShowsTheChosenMail();

private:
    QTemporaryDir m_folder;
};

void TestSamplePages::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void TestSamplePages::pageDrawsTheDemosData_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    QTest::newRow("calendar") << "calendar.html" << "日程" << "周例会（视频会议）";
    QTest::newRow("compact calendar") << "compact-calendar.html" << "日程" << "部门站会";
    QTest::newRow("documents") << "documents.html" << "在线文档" << "第四季度销售报告";
}

void TestSamplePages::pageDrawsTheDemosData()
{
    QFETCH(QString, page);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    const QString path = WebFixtures::writeTo(m_folder.path(), page);
    QVERIFY(!path.isEmpty());
    QWebEnginePage view(QWebEngineProfile::defaultProfile());
    bool ok = false;
    QVERIFY(WebPageWait::load(&view, QUrl::fromLocalFile(path), &ok));
    QVERIFY(ok);
    QCOMPARE(view.title(), title);
    QVERIFY(WebPageWait::waitForScript(
        &view, QStringLiteral("document.body.textContent.indexOf(%1) >= 0")
                   .arg(QStringLiteral("'") + shown + QStringLiteral("'"))));
    // Its look is its own: the header is drawn in the service's blue, and
    // nothing was fetched from anywhere else.
    QCOMPARE(valueOf(&view, QStringLiteral("getComputedStyle(document.querySelector('header'))"
                                           ".backgroundColor")),
             QVariant(QStringLiteral("rgb(47, 111, 219)")));
    QCOMPARE(valueOf(&view, QStringLiteral("performance.getEntriesByType('resource').length")),
             QVariant(0));
    QCOMPARE(valueOf(&view, QStringLiteral("document.querySelectorAll('link, script[src]').length")),
             QVariant(0));
}

void TestSamplePages::calendarsShowToday()
{
    const QDate today = QDate::currentDate();
    const QStringList weekdays = { "周一", "周二", "周三", "周四", "周五", "周六", "周日" };
    const QString heading = QStringLiteral("%1 %2月%3日（今天）")
                                .arg(weekdays.at(today.dayOfWeek() - 1))
                                .arg(today.month())
                                .arg(today.day());
    QWebEnginePage week(QWebEngineProfile::defaultProfile());
    QWebEnginePage compact(QWebEngineProfile::defaultProfile());
    for (const auto &[page, name] : { std::pair { &week, "calendar.html" },
                                      std::pair { &compact, "compact-calendar.html" } }) {
        const QString path = WebFixtures::writeTo(m_folder.path(), QLatin1String(name));
        QVERIFY(!path.isEmpty());
        bool ok = false;
        QVERIFY(WebPageWait::load(page, QUrl::fromLocalFile(path), &ok));
        QVERIFY(ok);
    }
    QVERIFY(WebPageWait::waitForScript(&week, QStringLiteral("document.querySelectorAll('th')"
                                                             ".length === 7")));
    // One day is today, today's weekday with its date, in its own column.
    QCOMPARE(valueOf(&week, QStringLiteral("document.querySelectorAll('th.today').length")),
             QVariant(1));
    QCOMPARE(valueOf(&week, QStringLiteral("document.querySelector('th.today').textContent")),
             QVariant(heading));
    QCOMPARE(valueOf(&week, QStringLiteral("Array.prototype.indexOf.call("
                                           "document.querySelectorAll('th'),"
                                           "document.querySelector('th.today'))")),
             QVariant(today.dayOfWeek() - 1));
    // What the compact calendar lists for today is in today's column.
    QVERIFY(WebPageWait::waitForScript(
        &compact, QStringLiteral("document.querySelectorAll('#todayList .title').length > 0")));
    const QStringList listed
        = valueOf(&compact, QStringLiteral("Array.prototype.map.call(document.querySelectorAll("
                                           "'#todayList .title'), function (e) {"
                                           " return e.textContent; }).join('|')"))
              .toString()
              .split(QLatin1Char('|'));
    const QString column = valueOf(&week, QStringLiteral("document.querySelectorAll('#cells td')"
                                                         "[%1].textContent")
                                              .arg(today.dayOfWeek() - 1))
                               .toString();
    for (const QString &title : listed)
        QVERIFY2(column.contains(title), qPrintable(title + QStringLiteral(" not in ") + column));
}

void TestSamplePages::newWindowShowsTheChosenMail()
{
    const QString path = WebFixtures::writeTo(m_folder.path(), QStringLiteral("sample-mail.html"));
    QVERIFY(!path.isEmpty());
    WindowOpeningPage mailbox(QWebEngineProfile::defaultProfile());
    bool ok = false;
    QVERIFY(WebPageWait::load(&mailbox, QUrl::fromLocalFile(path), &ok));
    QVERIFY(ok);
    // The third mail, then its "在新窗口打开".
    const QString subject = valueOf(&mailbox, QStringLiteral("mails[2].subject")).toString();
    QCOMPARE(subject, QStringLiteral("直播预告：新产品发布会"));
    QCOMPARE(valueOf(&mailbox,
                     QStringLiteral("showMail(2); var b = Array.prototype.filter.call("
                                    "document.querySelectorAll('#reader .tools button'),"
                                    "function (x) { return x.textContent === '在新窗口打开'; });"
                                    "b.length === 1 && (b[0].click(), true)")),
             QVariant(true));
    WEB_TRY_VERIFY(mailbox.opened.size() == 1 && mailbox.opened.first()
                   && mailbox.opened.first()->title() == subject);
    QWebEnginePage *window = mailbox.opened.first();
    QCOMPARE(valueOf(window, QStringLiteral("document.querySelector('#reader h1').textContent")),
             QVariant(subject));
    // The mail alone: no mailbox beside it, no unread count to disagree with
    // the mailbox's, and no second "在新窗口打开".
    QCOMPARE(valueOf(window, QStringLiteral("getComputedStyle(document.querySelector('nav')).display"
                                            " + getComputedStyle(document.getElementById('list'))"
                                            ".display")),
             QVariant(QStringLiteral("nonenone")));
    QCOMPARE(valueOf(window, QStringLiteral("document.querySelectorAll('#reader .tools button')"
                                            ".length")),
             QVariant(1));
}

TOVANE_WEB_TEST_MAIN(TestSamplePages)
#include "tst_sample_pages.moc"
