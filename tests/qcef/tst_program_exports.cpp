/*
 * Checks from two sides that the browser-view classes can be used across library borders. The
 * first test reads binaries with readelf and nm: the program must name the views' library as a
 * dependency, and that library must define the listed symbols. The second loads a module at run
 * time, has it create its own view and lets that view load a local page. Both find the built files
 * through TestPaths.
 */
#include "core/timeoutscale.h"
#include "qcefview/qcefview.h"
#include "testpaths.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webtestmain.h"

#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

// What TovaneIM's plug-ins find of the browser-view family: the program loads
// the views' library, which exports the family; and a plug-in's subclass of
// QCefView, built against the header alone, working in a program that loads
// that library (this one).
class TestProgramExports : public QObject
{
    Q_OBJECT

private slots:
    void programLoadsTheViews();
    void moduleSubclassLoadsAPage();
};

namespace {

// What a binutils tool prints for `arguments`, or nothing when it fails.
QString toolOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that cannot be started, runs out of time or reports an error gives an empty string.
    // Callers must treat that as a failure, not as an empty listing.
    if (!process.waitForFinished(TimeoutScale::scaled(60000)) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The demangled names of the dynamic symbols a library defines.
QSet<QString> exportedSymbols(const QString &library)
{
    QSet<QString> names;
    const QStringList lines =
        toolOutput(QStringLiteral("/usr/bin/nm"), { "--defined-only", "-C", "-D", library })
            .split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // "<address> <type> <name>"
        const int first = line.indexOf(QLatin1Char(' '));
        // In "0000000000001234 T QCefView::changed(int, bool)" the first space is at 16 and the
        // name starts at 19, which is first + 3. The rest of the line is taken whole because
        // demangled names contain spaces. A line without a space, such as the empty last one, is
        // skipped.
        if (first >= 0 && first + 3 <= line.size())
            names.insert(line.mid(first + 3));
    }
    return names;
}

} // namespace

void TestProgramExports::programLoadsTheViews()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/TovaneIM");
    const QString library = TestPaths::inBuildTree(TOVANE_VIEWS_LIBRARY);
    const QString dynamicSection = toolOutput(QStringLiteral("/usr/bin/readelf"), { "-d", program });
    // readelf -d lists direct dependencies only, so a library pulled in through another one would
    // not satisfy this.
    QVERIFY2(dynamicSection.contains(
                 QStringLiteral("Shared library: [%1]").arg(QFileInfo(library).fileName())),
             qPrintable(dynamicSection));

    const QSet<QString> exported = exportedSymbols(library);
    // Tells a failed nm run from a symbol that is really absent.
    QVERIFY2(!exported.isEmpty(), qPrintable(library));
    // Names must match the demangler's spelling to the letter, "QString const&" included, so a
    // changed parameter list counts as a missing symbol. A subclass built elsewhere links against
    // the vtable, typeinfo and staticMetaObject entries as well as the methods.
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
}

void TestProgramExports::moduleSubclassLoadsAPage()
{
    QLibrary module(TestPaths::inBuildTree(TOVANE_VIEW_MODULE));
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    using Create = QCefView *(*)(QWidget *);
    using LoadEnds = int (*)(QCefView *);
    // resolve() looks up the plain, unmangled name and returns null when it is absent, hence the
    // check before either pointer is used.
    const auto create = reinterpret_cast<Create>(module.resolve("createModuleView"));
    const auto loadEnds = reinterpret_cast<LoadEnds>(module.resolve("moduleViewLoadEnds"));
    QVERIFY(create && loadEnds);

    QTemporaryDir files;
    const QString page = WebFixtures::writeTo(files.path(), QStringLiteral("view.html"));
    QVERIFY(!page.isEmpty());
    // Created without a parent, so this pointer is the sole owner.
    std::unique_ptr<QCefView> view(create(nullptr));
    // Compares addresses: the module must share this program's QCefView, as a second copy of the
    // class would have its own staticMetaObject.
    QCOMPARE(view->metaObject()->superClass(), &QCefView::staticMetaObject);
    // Set up before the load, so no title change is missed.
    QSignalSpy titles(view.get(), &QCefView::titleChange);
    view->resize(400, 300);
    view->show();
    view->loadUrl(false, QUrl::fromLocalFile(page).toString());
    WEB_TRY_COMPARE_WITH_TIMEOUT(loadEnds(view.get()), 1, TimeoutScale::scaled(30000));
    QCOMPARE(view->title(), QStringLiteral("View fixture"));
    QVERIFY(!titles.isEmpty());
    // Destroys the view while the spy, the page's directory and the module object still exist.
    view.reset();
}

TOVANE_WEB_TEST_MAIN(TestProgramExports)

#include "tst_program_exports.moc"
