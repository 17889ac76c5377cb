/*
 * Drives five QCefView subclasses from outside, through their meta-objects and their slots called
 * by name, with signal spies recording what comes back. Signatures are pinned twice: at compile
 * time by static assertions, and at run time against a table file in the build tree. Most tests
 * are data-driven: a row carries a class name, viewOfKind() turns it into an object held by its
 * base class, and the same steps run on each kind. The last test compares the script text that
 * carries a result to the page, where JSON text sits inside a single-quoted literal.
 */
#include "qcefview/pageviewsupport.h"
#include "qcefview/qcaptchaplatformcefview.h"
#include "qcefview/qcefchatview.h"
#include "qcefview/qcommcefview.h"
#include "qcefview/qfavordynamiccefview.h"
#include "qcefview/qmailcefview.h"
#include "testmain.h"
#include "testpaths.h"

#include <QFile>
#include <QMetaMethod>
#include <QSignalSpy>

#include <json/value.h>

#include <memory>
#include <type_traits>

// The five page views as plug-ins build against them: their meta-objects,
// the passing of the parameters that differ, what the overrides raise, and
// what a view without a page does. No page is created, so the engine never
// starts.
class TestPageViewsApi : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the slot with the _data suffix first, then the test once per row it added, so
    // the two names must stay paired.
    void metaObjectsMatchTheTable_data();
    void metaObjectsMatchTheTable();
    void resultOperationsAreVirtualForSubclasses();
    void loadAndLifeReports_data();
    void loadAndLifeReports();
    void commonViewNeverRaisesMailShare();
    void queryIsAnsweredAtOnceWithoutABox_data();
    void queryIsAnsweredAtOnceWithoutABox();
    void viewWithoutPageDropsScripts_data();
    void viewWithoutPageDropsScripts();
    void resultTexts_data();
    void resultTexts();
};

namespace {

// Parameters passed as the plug-ins were built with: the mail view's meeting
// signals by value, the chat view's voice list by non-const reference, the
// favourites input flag by const reference.
static_assert(std::is_same<decltype(&QMailCefView::signal_joinMeeting),
                           void (QMailCefView::*)(int, QString)>::value);
// Each assertion compares the full member pointer type, so a changed parameter, even QString
// against const QString &, stops the build instead of breaking a plug-in when it connects.
static_assert(std::is_same<decltype(&QMailCefView::signal_startMeeting),
                           void (QMailCefView::*)(int, QString, QString)>::value);
static_assert(std::is_same<decltype(&QMailCefView::signal_selectUserList),
                           void (QMailCefView::*)(int)>::value);
static_assert(std::is_same<decltype(&QMailCefView::signal_shareMeetingToChat),
                           void (QMailCefView::*)(int, QString)>::value);
static_assert(
    std::is_same<decltype(&QMailCefView::signal_isExpanded), void (QMailCefView::*)(bool)>::value);
static_assert(std::is_same<decltype(&QMailCefView::signal_noticeMessage),
                           void (QMailCefView::*)(QString)>::value);
static_assert(std::is_same<decltype(&QMailCefView::signal_retImage),
                           void (QMailCefView::*)(const QString &)>::value);
static_assert(std::is_same<decltype(&QCefChatView::signal_playvoiceList),
                           void (QCefChatView::*)(QStringList &)>::value);
static_assert(
    std::is_same<decltype(&QFavorDynamicCefView::signal_showInputContent),
                 void (QFavorDynamicCefView::*)(const QString &, const QString &, const bool &,
                                                const QString &, const QString &)>::value);
static_assert(std::has_virtual_destructor<QCommCefView>::value);

// The last return takes any name not matched above, so a misspelt kind yields a favourites view
// and no error. metaObjectsMatchTheTable() catches that, because it compares the class name of the
// object with the kind asked for.
std::unique_ptr<QCefView> viewOfKind(const QString &kind)
{
    if (kind == QLatin1String("QCaptchaPlatformCefView"))
        return std::make_unique<QCaptchaPlatformCefView>();
    if (kind == QLatin1String("QCommCefView"))
        return std::make_unique<QCommCefView>();
    if (kind == QLatin1String("QMailCefView"))
        return std::make_unique<QMailCefView>();
    if (kind == QLatin1String("QCefChatView"))
        return std::make_unique<QCefChatView>();
    return std::make_unique<QFavorDynamicCefView>();
}

// These strings serve as row names, as arguments to viewOfKind() and as the kinds the tests branch
// on, so they must equal the class names exactly. A view left out here is skipped by the three
// tests that take their rows from this list.
const QStringList kViews { "QCaptchaPlatformCefView", "QCommCefView", "QMailCefView",
                           "QCefChatView", "QFavorDynamicCefView" };

// A subclass that handles "getAuthList" itself and answers through the
// protected virtual operation.
class AuthListCaptchaView : public QCaptchaPlatformCefView
{
public:
    int answers = 0;
    // The operation is protected, so the tests can reach it only through a member of the subclass
    // such as this one.
    void answer() { onGetAuthListResult(0, Json::Value(true)); }

protected:
    void onGetAuthListResult(int code, const Json::Value &data) override
    {
        ++answers;
        // Goes on to the base version, so that code also runs on a view that has no page.
        QCaptchaPlatformCefView::onGetAuthListResult(code, data);
    }
};

// The mail counterpart, answering with code -1 and a text where the captcha one sends code 0 and
// true.
class AuthListMailView : public QMailCefView
{
public:
    int answers = 0;
    void answer() { onGetAuthListResult(-1, Json::Value("denied")); }

protected:
    void onGetAuthListResult(int code, const Json::Value &data) override
    {
        ++answers;
        QMailCefView::onGetAuthListResult(code, data);
    }
};

// Calls a slot by name, as a caller that knows only the meta-object would. The direct connection
// makes it finish before this returns, so spies can be read at once. Arguments left at their
// default are empty and end the list. An unknown slot or mismatched argument types make
// invokeMethod() return false and the test fail, but QVERIFY2 leaves only this helper: the calling
// test carries on with its next line.
void invoke(QObject *view, const char *slot, QGenericArgument first = QGenericArgument(),
            QGenericArgument second = QGenericArgument(),
            QGenericArgument third = QGenericArgument(),
            QGenericArgument fourth = QGenericArgument())
{
    QVERIFY2(
        QMetaObject::invokeMethod(view, slot, Qt::DirectConnection, first, second, third, fourth),
        slot);
}

} // namespace

void TestPageViewsApi::metaObjectsMatchTheTable_data()
{
    QTest::addColumn<QString>("kind");
    // The number of signals the class itself declares. Adding one means changing both the table
    // and this number.
    QTest::addColumn<int>("count");
    QTest::newRow("captcha") << "QCaptchaPlatformCefView" << 7;
    QTest::newRow("common") << "QCommCefView" << 6;
    QTest::newRow("mail") << "QMailCefView" << 32;
    QTest::newRow("chat") << "QCefChatView" << 93;
    QTest::newRow("favourites") << "QFavorDynamicCefView" << 35;
}

void TestPageViewsApi::metaObjectsMatchTheTable()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFile table(TestPaths::inBuildTree(TOVANE_PAGE_VIEW_SIGNALS));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList expected;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        // The tab is part of the prefix, so a class whose name merely begins with this kind is not
        // picked up. Dropping the first field leaves the signature, a tab and the parameter names.
        if (text.startsWith(kind + QLatin1Char('\t')))
            expected << text.section(QLatin1Char('\t'), 1);
    }
    // Checked apart from the comparison below, so a signal lost from both the table and the class
    // is still noticed.
    QCOMPARE(expected.size(), count);

    const std::unique_ptr<QCefView> view = viewOfKind(kind);
    const QMetaObject *meta = view->metaObject();
    QCOMPARE(QString::fromLatin1(meta->className()), kind);
    // The parent must be QCefView itself. A class with its own meta-object in between would take
    // over part of the signals, and the loop below would no longer see them.
    QCOMPARE(meta->superClass(), &QCefView::staticMetaObject);
    QVERIFY(view->inherits("QCefView"));
    QStringList actual;
    // methodOffset() is the index of the first method this class adds, so inherited ones are left
    // out.
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        // Signals only: the overrides are reached through QCefView's slots.
        QCOMPARE(method.methodType(), QMetaMethod::Signal);
        QCOMPARE(method.access(), QMetaMethod::Public);
        QStringList names;
        for (const QByteArray &name : method.parameterNames())
            names << QString::fromLatin1(name);
        // Same layout as the table: a signal without parameters, such as loadStart(), gives its
        // signature, a tab and nothing after it. Renaming a parameter therefore fails the test
        // too.
        actual << QString::fromLatin1(method.methodSignature()) + QLatin1Char('\t')
                + names.join(QLatin1Char(','));
    }
    // Lists compare in order, so moving a signal within its class fails as well as changing it.
    QCOMPARE(actual, expected);
}

void TestPageViewsApi::resultOperationsAreVirtualForSubclasses()
{
    AuthListCaptchaView captcha;
    captcha.answer();
    // The override keyword already makes the compiler prove the operation virtual. A count of
    // exactly one adds that the base version does not call back into the override.
    QCOMPARE(captcha.answers, 1);
    AuthListMailView mail;
    mail.answer();
    QCOMPARE(mail.answers, 1);
}

void TestPageViewsApi::loadAndLifeReports_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kViews)
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestPageViewsApi::loadAndLifeReports()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QCefView> view = viewOfKind(kind);
    // The string form finds the signal in the object's real class at run time, so one line serves
    // all the kinds through a QCefView pointer. The spies must exist before the slots are called.
    QSignalSpy finished(view.get(), SIGNAL(loadFinished(bool)));
    QSignalSpy errors(view.get(), SIGNAL(loadError(int, QString, QString)));
    invoke(view.get(), "onLoadEnd", Q_ARG(int, 200));
    invoke(view.get(), "onLoadEnd", Q_ARG(int, 0));
    invoke(view.get(), "onLoadEnd", Q_ARG(int, 404));
    invoke(view.get(), "onLoadEnd", Q_ARG(int, 500));
    // Pairs with the four calls above: 200 and 0 report true, 404 and 500 report false.
    const QList<QVariant> expected { true, true, false, false };
    // Comes first so that at(index) below cannot run past the end of the recorded signals.
    QCOMPARE(finished.size(), expected.size());
    for (int index = 0; index < expected.size(); ++index)
        QCOMPARE(finished.at(index).at(0), expected.at(index));
    invoke(view.get(), "onLoadError", Q_ARG(int, -105), Q_ARG(QString, "name not resolved"),
           Q_ARG(QString, "http://x.test/"));
    QCOMPARE(errors.size(), 1);
    // Code, text and address must arrive unchanged and in this order.
    QCOMPARE(errors.first(),
             (QVariantList { -105, QStringLiteral("name not resolved"),
                             QStringLiteral("http://x.test/") }));
    if (kind == QLatin1String("QCaptchaPlatformCefView"))
        return; // the captcha view has no load-start, life-span or popup signal
    QSignalSpy started(view.get(), SIGNAL(loadStart()));
    QSignalSpy life(view.get(), SIGNAL(notifyBrowserLifeSpan(bool)));
    QSignalSpy popups(view.get(), SIGNAL(signal_notifyBrowserPopup(QString)));
    invoke(view.get(), "onLoadStart");
    invoke(view.get(), "onNotifyBrowserLifeSpan", Q_ARG(bool, true));
    invoke(view.get(), "onNotifyBrowserPopup", Q_ARG(QString, "http://pop.test/"));
    QCOMPARE(started.size(), 1);
    QCOMPARE(life.size(), 1);
    QCOMPARE(life.first().first(), QVariant(true));
    QCOMPARE(popups.size(), 1);
    QCOMPARE(popups.first().first(), QVariant(QStringLiteral("http://pop.test/")));
    if (kind == QLatin1String("QCefChatView") || kind == QLatin1String("QFavorDynamicCefView")) {
        QSignalSpy images(view.get(), SIGNAL(signal_showHtmlImg(QString, QString)));
        invoke(view.get(), "showHtmlImg", Q_ARG(QString, "a.png"), Q_ARG(QString, "<p>x</p>"));
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.first(),
                 (QVariantList { QStringLiteral("a.png"), QStringLiteral("<p>x</p>") }));
    }
}

void TestPageViewsApi::commonViewNeverRaisesMailShare()
{
    QCommCefView view;
    QSignalSpy mailShare(&view, &QCommCefView::signal_mailShare);
    // Two method names that mention mail sharing, each with one argument, are tried first.
    // Ordinary load and popup events and a script follow, and the spy must stay empty through all
    // of them.
    invoke(&view, "onInvokeMethodNotify", Q_ARG(int, 1), Q_ARG(int, 1),
           Q_ARG(QString, "slot_mailShare"), Q_ARG(QVariantList, QVariantList { 5 }));
    invoke(&view, "onInvokeMethodNotify", Q_ARG(int, 1), Q_ARG(int, 1),
           Q_ARG(QString, "startMailShareUI"), Q_ARG(QVariantList, QVariantList { 5 }));
    invoke(&view, "onLoadStart");
    invoke(&view, "onLoadEnd", Q_ARG(int, 200));
    invoke(&view, "onNotifyBrowserPopup", Q_ARG(QString, "http://pop.test/"));
    view.runJsProc(QStringLiteral("x()"));
    QCOMPARE(mailShare.size(), 0);
}

void TestPageViewsApi::queryIsAnsweredAtOnceWithoutABox_data()
{
    loadAndLifeReports_data();
}

void TestPageViewsApi::queryIsAnsweredAtOnceWithoutABox()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QCefView> view = viewOfKind(kind);
    // Kept in a local because the answer is read back from this same object once the slot has
    // returned: "abc" must have become "ABC", with result true and error 0.
    const QCefQuery query(QStringLiteral("abc"), 7);
    // A box would block here until someone closed it.
    invoke(view.get(), "onQCefQueryRequest", Q_ARG(QCefQuery, query));
    invoke(view.get(), "onQCefUrlRequest", Q_ARG(QString, "qcef://local/x"));
    // The view is the one top-level widget expected. A message box, even one that did not block,
    // would make it two.
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QCOMPARE(query.result(), true);
    QCOMPARE(query.response(), QStringLiteral("ABC"));
    QCOMPARE(query.error(), 0);
}

void TestPageViewsApi::viewWithoutPageDropsScripts_data()
{
    loadAndLifeReports_data();
}

void TestPageViewsApi::viewWithoutPageDropsScripts()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QCefView> view = viewOfKind(kind);
    QSignalSpy everything(view.get(), SIGNAL(loadFinished(bool)));
    // The operations differ by class, so the object is cast back to its real type. qobject_cast
    // gives null for any other class, and as none of the five derives from another, the order of
    // the branches does not matter.
    if (auto *captcha = qobject_cast<QCaptchaPlatformCefView *>(view.get())) {
        captcha->runJsProc(QStringLiteral("x()"));
        captcha->onStartSetTicketUIResult(0, Json::Value("ticket"));
    } else if (auto *common = qobject_cast<QCommCefView *>(view.get())) {
        common->runJsProc(QStringLiteral("x()"));
        // An empty script must be accepted as quietly as a real one.
        common->runJsProc(QString());
    } else if (auto *mail = qobject_cast<QMailCefView *>(view.get())) {
        mail->runJsProc(QStringLiteral("x()"));
        mail->onStartSelectContactUIResult(0, Json::Value(true));
        mail->onGetCurrentUserInfoResult(-1, Json::Value("no user"));
        mail->setMailShareJid(QStringLiteral("u1,u2"), QStringLiteral("g1"));
        mail->changeColor();
    } else if (auto *chat = qobject_cast<QCefChatView *>(view.get())) {
        chat->runJsProc(QStringLiteral("x()"));
        chat->toHtmlImg(QStringLiteral("a.png"));
    } else if (auto *favourites = qobject_cast<QFavorDynamicCefView *>(view.get())) {
        favourites->runJsProc(QStringLiteral("x()"));
        favourites->toHtmlImg(QStringLiteral("a.png"));
    } else {
        QFAIL("unknown view");
    }
    // None of the calls above may have started a browser as a side effect, nor reported a finished
    // load.
    QVERIFY(!view->isbrowserStartInit());
    QCOMPARE(everything.size(), 0);
}

void TestPageViewsApi::resultTexts_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("script");
    // The data column holds text only, so "<true>" is a marker that resultTexts() turns into the
    // JSON value true.
    QTest::newRow("code 0, true") << "onStartSelectContactUIResult" << 0 << "<true>"
                                  << "reverseImJsInterface.onStartSelectContactUIResult("
                                     "'{\"code\":0,\"data\":true}')";
    // The message moves from "data" to "error" here, but not for every non-zero code: the last row
    // has code 1 and keeps "data".
    QTest::newRow("code -1 under error")
        << "onGetAuthListResult" << -1 << "denied"
        << "reverseImJsInterface.onGetAuthListResult('{\"code\":-1,\"error\":\"denied\"}')";
    // The script wraps the JSON in single quotes, so an unescaped apostrophe would end the literal
    // early.
    QTest::newRow("quote") << "onGetAuthListResult" << 0 << "it's"
                           << "reverseImJsInterface.onGetAuthListResult("
                              "'{\"code\":0,\"data\":\"it\\'s\"}')";
    // JSON writes the backslash and the line feed escaped: the literal doubles
    // the backslashes so the page receives exactly the JSON text.
    QTest::newRow("backslash and line feed") << "onStartSetTicketUIResult" << 0 << "a\\b\nc"
                                             << "reverseImJsInterface.onStartSetTicketUIResult("
                                                "'{\"code\":0,\"data\":\"a\\\\\\\\b\\\\nc\"}')";
    // JSON writes the line separators as escapes of its own.
    QTest::newRow("line separators")
        << "onGetCurrentUserInfoResult" << 1 << QString::fromUtf8("x\u2028y\u2029z")
        << "reverseImJsInterface.onGetCurrentUserInfoResult("
           "'{\"code\":1,\"data\":\"x\\\\u2028y\\\\u2029z\"}')";
}

void TestPageViewsApi::resultTexts()
{
    QFETCH(QString, function);
    QFETCH(int, code);
    QFETCH(QString, data);
    QFETCH(QString, script);
    const QCefView view;
    const Json::Value value
        = data == QLatin1String("<true>") ? Json::Value(true) : Json::Value(data.toStdString());
    // Follows both steps together. In the backslash row the value holds one backslash, JSON writes
    // two, and the script must hold four; the line feed becomes \n in JSON and \\n in the script.
    QCOMPARE(PageViewSupport::resultScript(function, view.getResultJson(code, value)), script);
    // Raw, they would end the literal's line as a line feed does.
    QCOMPARE(PageViewSupport::escapeForSingleQuotes(QString::fromUtf8("a\u2028b\u2029c\r'")),
             QStringLiteral("a\\u2028b\\u2029c\\r\\'"));
}

TOVANE_TEST_MAIN(TestPageViewsApi, QApplication)

#include "tst_page_views_api.moc"
