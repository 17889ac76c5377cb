#include "core/timeoutscale.h"
#include "qcefview/qcefview.h"
#include "webfixtures.h"
#include "webtestmain.h"

#include <QLibrary>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

// What TovaneIM exports to its plug-ins: the browser-view family and nothing
// of the modules the plug-ins carry copies of; and a plug-in's subclass of
// QCefView, built against the header alone, working in a program exported the
// same way (this one).
class TestProgramExports : public QObject
{
    Q_OBJECT

private slots:
    void programExportsOnlyTheViews();
    void moduleSubclassLoadsAPage();
};

namespace {

// The demangled names nm lists; with `strongOnly`, without weak and unique
// symbols (inline code that any object may carry).
QSet<QString> definedSymbols(const QStringList &arguments, bool strongOnly)
{
    QProcess nm;
    nm.start(QStringLiteral("/usr/bin/nm"), QStringList { "--defined-only", "-C" } + arguments);
    if (!nm.waitForFinished(TimeoutScale::scaled(60000)) || nm.exitCode() != 0)
        return {};
    QSet<QString> names;
    const QList<QByteArray> lines = nm.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        // "<address> <type> <name>"
        const QString text = QString::fromUtf8(line);
        const int first = text.indexOf(QLatin1Char(' '));
        if (first < 0 || first + 3 > text.size())
            continue;
        const QChar type = text.at(first + 1);
        if (strongOnly && QStringLiteral("TBDR").indexOf(type) < 0)
            continue;
        names.insert(text.mid(first + 3));
    }
    return names;
}

} // namespace

void TestProgramExports::programExportsOnlyTheViews()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/TovaneIM");
    const QSet<QString> exported = definedSymbols({ QStringLiteral("-D"), program }, false);
    QVERIFY2(!exported.isEmpty(), qPrintable(program));
    for (const char *name :
         { "QCefView::loadUrl(bool, QString)", "QCefView::staticMetaObject", "vtable for QCefView",
           "typeinfo for QCefView", "QCefView::getResultJson(int, Json::Value const&) const",
           "QCefQuery::setResponseResult(bool, QString const&, int) const",
           "QCefView::onUpLoadfile(QStringList)",
           "QCefView::triggerEvent(int, QString const&, QCefEvent const&)",
           "QCefEvent::staticMetaObject", "vtable for QCefEvent",
           "QCefEvent::setStringProperty(char const*, QString)",
           // The page views, whole.
           "QCaptchaPlatformCefView::staticMetaObject",
           "QCaptchaPlatformCefView::onStartSetTicketUIResult(int, Json::Value const&)",
           "QCommCefView::runJsProc(QString const&)", "typeinfo for QCommCefView",
           "vtable for QMailCefView", "QMailCefView::changeColor()",
           "QCefChatView::staticMetaObject", "QCefChatView::signal_playvoiceList(QStringList&)",
           "QFavorDynamicCefView::runJsProc(QString const&)", "vtable for QFavorDynamicCefView" })
        QVERIFY2(exported.contains(QLatin1String(name)), name);

    QSet<QString> strongExports = definedSymbols({ QStringLiteral("-D"), program }, true);
    const QSet<QString> modules = definedSymbols(
        { QStringLiteral(TOVANE_COMMON_ARCHIVE), QStringLiteral(TOVANE_HTTP_ARCHIVE) }, true);
    QVERIFY(modules.size() > 100);
    strongExports.intersect(modules);
    QVERIFY2(strongExports.isEmpty(), qPrintable(strongExports.values().join(QLatin1Char('\n'))));
    // Nor the views' own machinery.
    for (const QString &name : exported)
        QVERIFY2(!name.contains(QLatin1String("QCefViewBrowserHandler"))
                     && !name.contains(QLatin1String("QCefViewPage")),
                 qPrintable(name));
}

void TestProgramExports::moduleSubclassLoadsAPage()
{
    QLibrary module(QStringLiteral(TOVANE_VIEW_MODULE));
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    using Create = QCefView *(*)(QWidget *);
    using LoadEnds = int (*)(QCefView *);
    const auto create = reinterpret_cast<Create>(module.resolve("createModuleView"));
    const auto loadEnds = reinterpret_cast<LoadEnds>(module.resolve("moduleViewLoadEnds"));
    QVERIFY(create && loadEnds);

    QTemporaryDir files;
    const QString page = WebFixtures::writeTo(files.path(), QStringLiteral("view.html"));
    QVERIFY(!page.isEmpty());
    std::unique_ptr<QCefView> view(create(nullptr));
    QCOMPARE(view->metaObject()->superClass(), &QCefView::staticMetaObject);
    QSignalSpy titles(view.get(), &QCefView::titleChange);
    view->resize(400, 300);
    view->show();
    view->loadUrl(false, QUrl::fromLocalFile(page).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loadEnds(view.get()), 1, TimeoutScale::scaled(30000));
    QCOMPARE(view->title(), QStringLiteral("View fixture"));
    QVERIFY(!titles.isEmpty());
    view.reset();
}

TOVANE_WEB_TEST_MAIN(TestProgramExports)

#include "tst_program_exports.moc"
