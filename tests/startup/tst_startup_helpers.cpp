/*
 * Checks two start-up helpers directly, without running the program.
 * StartupHelpers::shouldShowGuide() is tried against real files, links and an INI file in a case
 * directory. MyFilter is tested in two layers: decide() as a pure table from message to decision,
 * and nativeEventFilter() for which event types it looks at and what it returns.
 */
#include "myfilter.h"
#include "startuphelpers.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>

// Lets the scoped enum travel through a QVariant-like test column; it must stand outside any
// namespace and before the first use of the type there.
Q_DECLARE_METATYPE(MyFilter::Action)

namespace {

// Returns void because QVERIFY leaves the function with a bare return; a failure here ends touch()
// but not its caller.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The escape ends after 89, since P is not a hex digit, so four bytes are written.
    file.write("\x89PNG");
}

} // namespace

class TestStartupHelpers : public QObject
{
    Q_OBJECT

private slots:
    void shouldShowGuide_data();
    void shouldShowGuide();
    void filterDecision_data();
    void filterDecision();
    void filterLooksOnlyAtWindowsMessages();
};

void TestStartupHelpers::shouldShowGuide_data()
{
    QTest::addColumn<QString>("flag"); // empty: no Version.ini at all
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("links"); // symbolic links to a PNG outside the folder
    QTest::addColumn<bool>("shown");

    QTest::newRow("first run with a picture")
        << "" << QStringList { "1.png" } << QStringList() << true;
    // The same files as in the row above, so the flag alone turns the result to false.
    QTest::newRow("flag 1 with a picture")
        << "1" << QStringList { "1.png" } << QStringList() << false;
    QTest::newRow("flag 0 with pictures")
        << "0" << QStringList { "2.png", "1.png" } << QStringList() << true;
    QTest::newRow("no picture") << "" << QStringList() << QStringList() << false;
    QTest::newRow("no PNG among the files")
        << "" << QStringList { "1.jpg", "readme.txt" } << QStringList() << false;
    // The name ends in .png and the target is a real file, so the entry is refused for being a
    // link.
    QTest::newRow("a PNG that is a symbolic link")
        << "" << QStringList() << QStringList { "1.png" } << false;
    // A link does not spoil the folder: one regular PNG is enough.
    QTest::newRow("a link beside a real PNG")
        << "" << QStringList { "2.png" } << QStringList { "1.png" } << true;
}

void TestStartupHelpers::shouldShowGuide()
{
    QFETCH(QString, flag);
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(bool, shown);

    const QString dir = TestSupport::makeCaseDir(QStringLiteral("guide"));
    const QString guideDir = dir + QStringLiteral("/GuideWidget");
    QVERIFY(QDir().mkpath(guideDir));
    for (const QString &file : files)
        touch(guideDir + QLatin1Char('/') + file);
    // Created for every row, so that the links never dangle and a broken target cannot be the
    // reason for a refusal.
    touch(dir + QStringLiteral("/outside.png"));
    for (const QString &link : links)
        QVERIFY(
            QFile::link(dir + QStringLiteral("/outside.png"), guideDir + QLatin1Char('/') + link));
    const QString versionIni = dir + QStringLiteral("/Version.ini");
    // The block ends the life of the QSettings object, which writes the file before
    // shouldShowGuide() reads it.
    if (!flag.isEmpty()) {
        QSettings version(versionIni, QSettings::IniFormat);
        version.setValue(QStringLiteral("ShowGuide/showGuide"), flag);
    }

    QCOMPARE(StartupHelpers::shouldShowGuide(versionIni, guideDir), shown);
    // A folder that does not exist gives false whatever the flag says.
    QCOMPARE(StartupHelpers::shouldShowGuide(versionIni, dir + QStringLiteral("/missing")), false);
}

void TestStartupHelpers::filterDecision_data()
{
    QTest::addColumn<quint32>("message");
    QTest::addColumn<quintptr>("wParam");
    QTest::addColumn<MyFilter::Action>("action");
    // Rows without a scroll code carry -1, which filterDecision() takes as "do not compare".
    QTest::addColumn<int>("scrollCode"); // only for the wheel
    QTest::addColumn<bool>("consumed");

    // The wheel delta is the signed high word of wParam: 120 shifted by 16 is 0x00780000, a
    // positive delta, hence up.
    QTest::newRow("wheel up") << MyFilter::WM_MOUSEWHEEL << quintptr(120u << 16)
                              << MyFilter::Action::ScrollLegacyBrowserWindow << MyFilter::SB_LINEUP
                              << false;
    // As 16 bits, -120 is 0xFF88; read back as a signed word it is negative, hence down.
    QTest::newRow("wheel down") << MyFilter::WM_MOUSEWHEEL << quintptr(quint16(-120) << 16)
                                << MyFilter::Action::ScrollLegacyBrowserWindow
                                << MyFilter::SB_LINEDOWN << false;
    // Only the low word is set, so the delta is 0. Up needs a delta above 0; everything else
    // counts as down.
    QTest::newRow("wheel delta 0 scrolls down")
        << MyFilter::WM_MOUSEWHEEL << quintptr(0x0008)
        << MyFilter::Action::ScrollLegacyBrowserWindow << MyFilter::SB_LINEDOWN << false;
    QTest::newRow("accessibility object request swallowed")
        << MyFilter::WM_GETOBJECT << quintptr(0) << MyFilter::Action::None << -1 << true;
    QTest::newRow("keyboard layout request")
        << MyFilter::WM_INPUTLANGCHANGEREQUEST << quintptr(0)
        << MyFilter::Action::ActivateKeyboardLayout << -1 << true;
    QTest::newRow("vertical scroll itself")
        << MyFilter::WM_VSCROLL << quintptr(0) << MyFilter::Action::None << -1 << false;
    QTest::newRow("other message")
        << quint32(0x0201) << quintptr(0) << MyFilter::Action::None << -1 << false;
}

void TestStartupHelpers::filterDecision()
{
    QFETCH(quint32, message);
    QFETCH(quintptr, wParam);
    QFETCH(MyFilter::Action, action);
    QFETCH(int, scrollCode);
    QFETCH(bool, consumed);

    const MyFilter::Decision decision = MyFilter::decide(message, wParam);
    QCOMPARE(decision.action, action);
    QCOMPARE(decision.consumed, consumed);
    if (scrollCode >= 0)
        QCOMPARE(decision.scrollCode, scrollCode);
}

void TestStartupHelpers::filterLooksOnlyAtWindowsMessages()
{
    MyFilter filter;
    // An arbitrary mark: the last check shows that the filter leaves the result alone even for a
    // message it swallows.
    long result = 12345;
    MyFilter::WindowsMessage swallowed { nullptr, MyFilter::WM_GETOBJECT, 0, 0 };
    MyFilter::WindowsMessage wheel { nullptr, MyFilter::WM_MOUSEWHEEL, 120u << 16, 0 };

    // True tells Qt to stop handling the event, which matches the consumed flag of the decision;
    // the wheel message below is acted on but passed along.
    QVERIFY(filter.nativeEventFilter("windows_generic_MSG", &swallowed, &result));
    QVERIFY(filter.nativeEventFilter("windows_dispatcher_MSG", &swallowed, &result));
    QVERIFY(!filter.nativeEventFilter("windows_generic_MSG", &wheel, &result));
    // A null message must be turned down before it is read.
    QVERIFY(!filter.nativeEventFilter("windows_generic_MSG", nullptr, &result));
    // What Linux delivers is never looked at.
    QVERIFY(!filter.nativeEventFilter("xcb_generic_event_t", &swallowed, &result));
    QVERIFY(!filter.nativeEventFilter(QByteArray(), &swallowed, &result));
    QCOMPARE(result, 12345L);
}

// No widgets are involved, so a QCoreApplication is enough.
TOVANE_TEST_MAIN(TestStartupHelpers, QCoreApplication)
#include "tst_startup_helpers.moc"
