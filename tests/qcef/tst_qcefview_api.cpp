/*
 * Holds QCefView to a fixed interface and to fixed answers. The first two tests walk its static
 * meta-object and compare methods, access and enum values with tables, by position as well as by
 * name. The others build real views: one checks that calls without a page change nothing and emit
 * nothing, one counts the events a view filters before and after it changes parent, and the last
 * compares the JSON text made from a code and a value.
 */
#include "qcefview/qcefview.h"
#include "testmain.h"

#include <QMetaEnum>
#include <QMetaMethod>
#include <QSignalSpy>

#include <json/value.h>

// QCefView's interface as plug-ins build against it, and what a view without
// a page answers. No page is created here, so the engine never starts.
class TestQCefViewApi : public QObject
{
    Q_OBJECT

private slots:
    void metaObjectMatchesTheTable();
    void webActionValues();
    void viewWithoutPageAnswersEmpty();
    void reparentingMovesTheEventFilter();
    void resultJson_data();
    void resultJson();
};

namespace {

// One expected method; the signature is in Qt's normalized form, so a const QString & argument is
// written QString.
struct MethodRow
{
    QMetaMethod::MethodType type;
    const char *signature;
};

// The order is part of the check, since rows are matched by index. The meta-object lists signals
// before slots, each group in declaration order, so a new method needs its row at the matching
// place.
const MethodRow kMethods[] = {
    { QMetaMethod::Signal, "linkClicked(QUrl)" },
    { QMetaMethod::Signal, "renderProcessTerminated(int)" },
    { QMetaMethod::Signal, "loadingProgress(int)" },
    { QMetaMethod::Signal, "cookieAdded(QString,QString)" },
    { QMetaMethod::Signal, "titleChange(QString)" },
    { QMetaMethod::Signal, "urlChange(QString)" },
    { QMetaMethod::Signal, "loadingStateChanged(bool,bool,bool)" },
    { QMetaMethod::Slot, "onLoadingStateChanged(bool,bool,bool)" },
    { QMetaMethod::Slot, "onLoadStart()" },
    { QMetaMethod::Slot, "onUpLoadfile(QStringList)" },
    { QMetaMethod::Slot, "onLoadEnd(int)" },
    { QMetaMethod::Slot, "onLoadError(int,QString,QString)" },
    { QMetaMethod::Slot, "onQCefUrlRequest(QString)" },
    { QMetaMethod::Slot, "onQCefQueryRequest(QCefQuery)" },
    { QMetaMethod::Slot, "onInvokeMethodNotify(int,int,QString,QVariantList)" },
    { QMetaMethod::Slot, "onNotifyBrowserLifeSpan(bool)" },
    { QMetaMethod::Slot, "onNotifyBrowserPopup(QString)" },
    { QMetaMethod::Slot, "showHtmlImg(QString,QString)" },
    { QMetaMethod::Slot, "openlinkClicked(QString)" },
    { QMetaMethod::Slot, "slot_renderProcessTerminated(int)" },
    { QMetaMethod::Slot, "slot_urlChange(QString)" },
    { QMetaMethod::Slot, "slot_titleChange(QString)" },
    { QMetaMethod::Slot, "slot_loadingProgressChange(int)" },
    { QMetaMethod::Slot, "slot_cookieAdded(QString,QString)" },
    { QMetaMethod::Slot, "contentsSizeChanged(QSize)" },
};

// Counts the events the view's filter sees from each window.
class FilterCountingView : public QCefView
{
public:
    using QCefView::QCefView;
    // Events per watched object; a window that sent none has no entry, and value() then gives 0.
    QHash<QObject *, int> seen;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        ++seen[watched];
        // Passing the event on keeps the view's own filtering at work while it is counted.
        return QCefView::eventFilter(watched, event);
    }
};

} // namespace

void TestQCefViewApi::metaObjectMatchesTheTable()
{
    const QMetaObject &meta = QCefView::staticMetaObject;
    QCOMPARE(meta.className(), "QCefView");
    QCOMPARE(meta.superClass(), &QWidget::staticMetaObject);
    const int count = int(sizeof kMethods / sizeof kMethods[0]);
    // methodOffset skips what QWidget and its bases declare, leaving the class's own 25 methods. A
    // default argument on a signal or slot would add a further entry and break the count.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), count);
    for (int index = 0; index < count; ++index) {
        const QMetaMethod method = meta.method(meta.methodOffset() + index);
        QCOMPARE(method.methodSignature(), QByteArray(kMethods[index].signature));
        QCOMPARE(method.methodType(), kMethods[index].type);
        // Qt reports signals as public; the slots are expected to be protected, so plug-ins reach
        // them by subclassing or through the meta-object.
        QCOMPARE(method.access(),
                 kMethods[index].type == QMetaMethod::Signal ? QMetaMethod::Public
                                                             : QMetaMethod::Protected);
    }
    // The query slot's argument is the registered type.
    const QMetaMethod query = meta.method(meta.indexOfSlot("onQCefQueryRequest(QCefQuery)"));
    QCOMPARE(query.parameterType(0), QMetaType::type("QCefQuery"));
    // Needed beside the comparison above: were the type not registered, both sides there would be
    // UnknownType and still match.
    QVERIFY(query.parameterType(0) != QMetaType::UnknownType);
}

void TestQCefViewApi::webActionValues()
{
    const QMetaObject &meta = QCefView::staticMetaObject;
    QCOMPARE(meta.enumeratorCount() - meta.enumeratorOffset(), 1);
    const QMetaEnum actions = meta.enumerator(meta.indexOfEnumerator("WebAction"));
    QVERIFY(actions.isValid());
    const char *const names[]
        = { "NoWebAction", "Back",  "Forward", "Stop", "Reload",    "Cut",
            "Copy",        "Paste", "Undo",    "Redo", "SelectAll", "WebActionCount" };
    QCOMPARE(actions.keyCount(), 12);
    for (int index = 0; index < 12; ++index) {
        QCOMPARE(actions.key(index), names[index]);
        // The values start at -1: NoWebAction is -1, Back 0, SelectAll 9, and WebActionCount 10,
        // which is the number of real actions between the two markers.
        QCOMPARE(actions.value(index), index - 1);
    }
}

void TestQCefViewApi::viewWithoutPageAnswersEmpty()
{
    QWidget top;
    auto *view = new QCefView(&top);
    top.resize(300, 200);
    top.show();
    QSignalSpy urls(view, &QCefView::urlChange);
    QSignalSpy states(view, &QCefView::loadingStateChanged);

    QVERIFY(!view->isbrowserStartInit());
    QVERIFY(view->url().isEmpty());
    QVERIFY(view->title().isEmpty());
    QVERIFY(view->icon().isNull());
    QCOMPARE(view->getCefWinId(), 0u);
    QVERIFY(!view->browserCanGoBack());
    QVERIFY(!view->browserCanGoForward());
    QVERIFY(!view->browserIsLoading());
    view->navigateToUrl(QStringLiteral("http://a.test/"));
    view->navigateToString(QStringLiteral("<p>x</p>"), QStringLiteral("http://a.test/"));
    view->browserGoBack();
    view->browserReload();
    view->browserStopLoad();
    // Runs from -1 to 10, so both markers are passed as well as the ten real actions; none may
    // need a page.
    for (int action = QCefView::NoWebAction; action <= QCefView::WebActionCount; ++action)
        view->triggerPageAction(QCefView::WebAction(action));
    view->VisitAllCookies();
    view->toHtmlImg(QStringLiteral("img"));
    view->setContextMenuHandler(nullptr);
    top.move(40, 40);
    top.resize(320, 220);
    // Delivers what the move and resize left in the event queue before the state is checked again.
    QCoreApplication::processEvents();

    QVERIFY(!view->isbrowserStartInit());
    QVERIFY(view->url().isEmpty());
    QCOMPARE(urls.count(), 0);
    QCOMPARE(states.count(), 0);
    // No page was made on the way: still no native page widget.
    QCOMPARE(view->getCefWinId(), 0u);
}

void TestQCefViewApi::reparentingMovesTheEventFilter()
{
    // A view with a page installs its filter on its top-level window; one
    // without only follows re-parenting, which is what is checked here.
    QWidget first;
    QWidget second;
    auto *view = new FilterCountingView(&first);
    // Puts the filter on the first window by hand, as a view with a page would have it.
    first.installEventFilter(view);
    first.show();
    second.show();

    view->setParent(&second);
    // Drops what was counted during the re-parenting, so only the two resizes below matter.
    view->seen.clear();
    first.resize(first.width() + 10, first.height() + 10);
    second.resize(second.width() + 10, second.height() + 10);
    QCOMPARE(view->seen.value(&first), 0);
    QVERIFY(view->seen.value(&second) > 0);
    // Deleted while both windows still exist; as a child of second it would otherwise go with that
    // window.
    delete view;
}

// The kind is a word because the rows carry plain Qt types; resultJson builds the JSON value from
// it. "null" matches no branch there and leaves the value null. Codes 0 and 7 put the value under
// "data", -1 under "error".
void TestQCefViewApi::resultJson_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("valueKind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data") << 0 << "abc"
                          << R"({"code":0,"data":"abc"})";
    QTest::newRow("error") << -1 << "null"
                           << R"({"code":-1,"error":null})";
    QTest::newRow("positive") << 7 << "object"
                              << R"({"code":7,"data":{"a":[1,"x"]}})";
}

void TestQCefViewApi::resultJson()
{
    QFETCH(int, code);
    QFETCH(QString, valueKind);
    QFETCH(QString, expected);
    Json::Value value;
    if (valueKind == QLatin1String("abc")) {
        value = "abc";
    } else if (valueKind == QLatin1String("object")) {
        // Indexing a null value turns it into an object, and append turns its null member into an
        // array, which gives {"a":[1,"x"]}.
        value["a"].append(1);
        value["a"].append("x");
    }
    const QCefView view;
    const QString text = view.getResultJson(code, value);
    QCOMPARE(text, expected);
    // One of jsoncpp's writers ends its text with a newline, which must not reach the caller.
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
}

TOVANE_TEST_MAIN(TestQCefViewApi, QApplication)

#include "tst_qcefview_api.moc"
