// This program is built with a registry generated from a fixture profile
// (registry-fixture-hosts.tsv), not from the default one.
#include "constants/endpointregistry.h"
#include "constants/endpointregistrytable.h"
#include "constants/liveapimap.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "registrycheck.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace RegistryCheck;

namespace {

// One row of a profile: `what` tells hosts from values, `kind` is an environment or "one", and
// `text` is the host or value itself.
struct ProfileLine
{
    QString what, name, kind, text;
};

// A file that cannot be opened gives an empty list, so callers check that they got something.
QList<ProfileLine> readProfile(const QString &path)
{
    QList<ProfileLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    while (!file.atEnd()) {
        // Trimming also removes a tab at the end, so a row with an empty text is left with three
        // fields and is skipped below.
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        const QStringList f = line.split(QLatin1Char('\t'));
        // The field count is tested before f[0] is read. The last condition drops the heading row,
        // which has four fields like the data.
        if (line.startsWith(QLatin1Char('#')) || f.size() != 4 || f[0] == QLatin1String("what"))
            continue;
        lines << ProfileLine { f[0], f[1], f[2], f[3] };
    }
    return lines;
}

QStringList hostsOf(const QList<ProfileLine> &profile)
{
    QStringList hosts;
    for (const ProfileLine &line : profile) {
        if (line.what == QLatin1String("host"))
            hosts << line.text;
    }
    return hosts;
}

// Answers an empty text when no row matches, so callers must rule that out before they search for
// the result.
QString valueOf(const QList<ProfileLine> &profile, const QString &name, const QString &kind)
{
    for (const ProfileLine &line : profile) {
        if (line.what == QLatin1String("value") && line.name == name && line.kind == kind)
            return line.text;
    }
    return QString();
}

// The order of this list is the numbering the tests use for kinds: PRD is 0, SIT 1, PRE 2 and
// PREXG 3. Other names give -1, "one" among them.
int kindIndex(const QString &kind)
{
    return QStringList { "PRD", "SIT", "PRE", "PREXG" }.indexOf(kind);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The 1-based number of the first line that starts with `prefix`; when `to` is
// given, that line is replaced: its `from` by `to`, or wholly when `from` is empty.
int editLine(const QString &path, const QString &prefix, const QString &from = QString(),
             const QString &to = QString())
{
    // Splitting and joining at the same character keeps the other lines as they were, including a
    // line break at the end of the file.
    QStringList lines = QString::fromLatin1(readFile(path)).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(prefix))
            continue;
        // Null and empty differ here: without the argument the function only searches, whereas an
        // empty but non-null text would still be written.
        if (to.isNull())
            return i + 1;
        // Replaces each occurrence in the line, so `from` should be narrow enough; the rows below
        // put tabs around a field for that. If `from` does not occur, the line stays as it is and
        // its number is returned all the same.
        lines[i] = from.isEmpty() ? to : lines[i].replace(from, to);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -1;
        file.write(lines.join(QLatin1Char('\n')).toLatin1());
        return i + 1;
    }
    // No line has the prefix. An unwritable file gives the same answer, so a caller only needs to
    // check for a number above zero.
    return -1;
}

struct GeneratorRun
{
    int exitCode = -1;
    QString errors;
};

GeneratorRun runGenerator(const QString &dataDir, const QString &profile, const QString &outDir)
{
    QProcess process;
    process.start(QStringLiteral(PYTHON3_EXECUTABLE),
                  { TestPaths::inBuildTree(GEN_REGISTRY), QStringLiteral("--data-dir"), dataDir,
                    QStringLiteral("--profile"), profile, QStringLiteral("--output-dir"), outDir });
    GeneratorRun run;
    // A generator that cannot be started, hangs or crashes leaves the code at -1 and the errors
    // empty, which matches neither expected result.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestRegistryProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hostsComeFromTheProfile();
    void sharingHoldsWhateverTheNames();
    void everyCellLandsWhereTheMatrixSays();
    void valuesComeFromTheProfile();
    void generatorIsDeterministic();
    void generatorStopsOnBrokenInput_data();
    void generatorStopsOnBrokenInput();

private:
    QString copyData();

    // Holds the environment type the getters follow. CommonFun gets its address in initTestCase,
    // and the tests switch kinds through setEnvironmentType.
    AppContext m_context;
    QList<ProfileLine> m_fixture;
};

void TestRegistryProfile::initTestCase()
{
    CommonFun::setAppContext(&m_context);
    m_fixture = readProfile(TestPaths::inBuildTree(FIXTURE_PROFILE));
    // Guards the loops below, which would have nothing to compare if the profile could not be
    // read.
    QCOMPARE(hostsOf(m_fixture).size(), 83);
}

void TestRegistryProfile::cleanupTestCase()
{
    // The context is a member of this object, so the pointer must be taken back before the object
    // goes away.
    CommonFun::setAppContext(nullptr);
}

void TestRegistryProfile::hostsComeFromTheProfile()
{
    const QStringList fixtureHosts = hostsOf(m_fixture);
    const QStringList defaultHosts = hostsOf(readProfile(TestPaths::inBuildTree(DEFAULT_PROFILE)));
    // Without this check an unreadable default profile would make the "not a default host" test
    // below pass for any host.
    QVERIFY(!defaultHosts.isEmpty());
    const HostCheck check;
    for (const QString &host : check.allHosts()) {
        QVERIFY2(fixtureHosts.contains(host), qPrintable(host));
        // The two profiles must have no used host in common; otherwise a default host that slipped
        // in could not be recognized.
        QVERIFY2(!defaultHosts.contains(host), qPrintable(host));
    }
    // Through the getters themselves, too.
    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
            const EndpointRegistry::Getter &getter = EndpointRegistry::getters[i];
            // Entries without a text function have no value to compare.
            if (!getter.text)
                continue;
            const QString value = getter.text();
            // A getter may give a full URL or a bare host name. Only a value with "://" is split;
            // any other is taken whole as the host.
            const QString host
                = value.contains(QLatin1String("://")) ? splitUrl(value).host : value;
            // A fixed text (a client id, an address the service never had)
            // names no host.
            if (EndpointRegistry::entries[getter.entry].kind != EndpointRegistry::ValueKind::Text)
                QVERIFY2(fixtureHosts.contains(host), getter.name);
        }
        // Live API addresses come from a map of their own and not from the getter table, so one of
        // them is compared separately in each kind.
        QCOMPARE(splitUrl(getLiveApiUrl(QStringLiteral("LIVE_CREATE_ROOM"))).host,
                 splitUrl(getUrlCenterUserSearch()).host);
    }
}

void TestRegistryProfile::sharingHoldsWhateverTheNames()
{
    const HostCheck check;
    // The checker collects all violations as text, so an empty list means the rule holds, and a
    // failure shows them all at once.
    QVERIFY2(check.sharingErrors().isEmpty(), qPrintable(check.sharingErrors().join('\n')));
    QVERIFY2(check.nestedErrors().isEmpty(), qPrintable(check.nestedErrors().join('\n')));
}

void TestRegistryProfile::everyCellLandsWhereTheMatrixSays()
{
    // Each host the profile names shows up as the host the matrix gives that
    // role in that kind (or in all four, for "one").
    const HostCheck check;
    int lines = 0;
    for (const ProfileLine &line : m_fixture) {
        if (line.what != QLatin1String("host"))
            continue;
        // A "one" row has no index of its own and is looked up under kind 0.
        const int kind = line.kind == QLatin1String("one") ? 0 : kindIndex(line.kind);
        // An unknown kind gives -1, which must not reach the lookup.
        QVERIFY(kind >= 0);
        QVERIFY2(
            check.host(line.name, kind) == line.text,
            qPrintable(QStringLiteral("%1 %2: %3, expected %4")
                           .arg(line.name, line.kind, check.host(line.name, kind), line.text)));
        ++lines;
    }
    // Proves that the loop compared as many rows as the profile has hosts.
    QCOMPARE(lines, 83);
}

void TestRegistryProfile::valuesComeFromTheProfile()
{
    const QString clientId
        = valueOf(m_fixture, QStringLiteral("mail-client-id"), QStringLiteral("one"));
    QVERIFY(!clientId.isEmpty());
    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        // The pre-signed URL's set follows its host: production's own, PRE's elsewhere.
        const QString set = kind == 0 ? QStringLiteral("PRD") : QStringLiteral("PRE");
        const QString url = getUrlLumexImsrvVessaObject();
        for (const char *name :
             { "vessa-object", "vessa-key-id", "vessa-expires", "vessa-signature" }) {
            const QString value = valueOf(m_fixture, QString::fromLatin1(name), set);
            // Every text contains the empty text, so a value missing from the profile would
            // otherwise pass the next check.
            QVERIFY(!value.isEmpty());
            QVERIFY2(url.contains(value), qPrintable(url));
        }
        // The closing '&' makes this a comparison with the whole parameter: a longer id that
        // merely starts with the expected one does not match.
        QVERIFY(getUrlIdsOauth20AuthorizeAppClient().contains(QLatin1String("client_id=") + clientId
                                                              + '&'));
        QVERIFY(getUrlIdsOauth20AuthorizeAppClient2().contains(QLatin1String("client_id=")
                                                               + clientId + '&'));
    }
}

// Gives each caller its own copy of the three data files and the fixture profile to change. It
// returns an empty text on failure, because QVERIFY returns without a value and cannot be used in
// a function that has a result.
QString TestRegistryProfile::copyData()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("registry-data"));
    for (const char *name : { "endpoints.tsv", "host-roles.tsv", "live-api.tsv" }) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(TestPaths::inBuildTree(REGISTRY_DATA_DIR "/") + file, dir + '/' + file))
            return QString();
        // QFile::copy carries the permissions over, and a read-only original would keep editLine
        // from writing.
        QFile::setPermissions(dir + '/' + file, QFile::ReadOwner | QFile::WriteOwner);
    }
    // The copy gets a fixed, neutral name, which is why the generated sources have to be adjusted
    // before they are compared with the built ones.
    const QString profile = dir + QStringLiteral("/profile.tsv");
    if (!QFile::copy(TestPaths::inBuildTree(FIXTURE_PROFILE), profile))
        return QString();
    QFile::setPermissions(profile, QFile::ReadOwner | QFile::WriteOwner);
    return dir;
}

void TestRegistryProfile::generatorIsDeterministic()
{
    const QString dir = copyData();
    QVERIFY(!dir.isEmpty());
    // The sources this program was built from came from the same inputs.
    for (const QString &out : { dir + QStringLiteral("/out1"), dir + QStringLiteral("/out2") }) {
        const GeneratorRun run = runGenerator(dir, dir + QStringLiteral("/profile.tsv"), out);
        // Both outputs are compared with the same built files, which also shows that they equal
        // each other.
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        for (const char *name : { "endpointregistry.h", "endpointregistrydata.cpp" }) {
            const QByteArray built
                = readFile(TestPaths::inBuildTree(FIXTURE_GENERATED_DIR "/") + name);
            // readFile gives an empty result for a missing file, and two missing files would
            // compare as equal.
            QVERIFY(!built.isEmpty());
            // Only the profile's file name appears in the output, and it differs here.
            QByteArray made = readFile(out + '/' + name);
            made.replace("profile.tsv", "registry-fixture-hosts.tsv");
            QVERIFY2(made == built, name);
        }
    }
}

void TestRegistryProfile::generatorStopsOnBrokenInput_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Where the fault is reported, when not on the changed line: the file and
    // the start of the line.
    QTest::addColumn<QString>("reportedFile");
    QTest::addColumn<QString>("reportedLine");
    QTest::addColumn<QString>("message");

    // With `from` empty the whole line turns into a comment, so the lines after it keep their
    // numbers. The profile has lost a cell, but the fault is reported at the row of the role that
    // needs it.
    QTest::newRow("missing profile cell") << "profile.tsv"
                                          << "host\tcalendar\tPRE\t"
                                          << ""
                                          << "# removed"
                                          << "host-roles.tsv"
                                          << "calendar\t"
                                          << "names no host for \"calendar\" in PRE";
    QTest::newRow("unknown role") << "endpoints.tsv"
                                  << "getUrlCenterUserSearch\t"
                                  << "\timcenter\t"
                                  << "\tnosuch\t"
                                  << ""
                                  << ""
                                  << "unknown role \"nosuch\"";
    QTest::newRow("name off the rule") << "endpoints.tsv"
                                       << "getUrlCenterUserSearch\t"
                                       << "UserSearch"
                                       << "UserFind"
                                       << ""
                                       << ""
                                       << "naming rule";
    // Gives a second entry the name of an existing getter, so the fault is reported at the changed
    // line and not at the entry that had the name first.
    QTest::newRow("duplicate getter") << "endpoints.tsv"
                                      << "getUrlCenterUserSetPersonalSettings\t"
                                      << "getUrlCenterUserSetPersonalSettings"
                                      << "getUrlCenterUserSearch"
                                      << ""
                                      << ""
                                      << "getter getUrlCenterUserSearch already reads";
    // A single "x" in one of the columns that read "-" contradicts the "empty" mark at the end of
    // the row.
    QTest::newRow("empty text that holds a value") << "endpoints.tsv"
                                                   << "getUrlClearNotice\t"
                                                   << "\t-\t-\t-\t-\t-\tempty"
                                                   << "\t-\t-\tx\t-\t-\tempty"
                                                   << ""
                                                   << ""
                                                   << "only a text entry without a value is empty";
    // Takes the "empty" mark away from the same row, so that it has neither a value nor a
    // statement that it needs none.
    QTest::newRow("text without its value") << "endpoints.tsv"
                                            << "getUrlClearNotice\t"
                                            << "\t-\tempty"
                                            << "\t-\t-"
                                            << ""
                                            << ""
                                            << "a text entry needs its text";
    QTest::newRow("host with a port") << "profile.tsv"
                                      << "host\timcenter\tSIT\t"
                                      << ".invalid"
                                      << ".invalid:8080"
                                      << ""
                                      << ""
                                      << "invalid host name";
    QTest::newRow("host with a scheme") << "profile.tsv"
                                        << "host\tsso\tPRD\t"
                                        << "\tPRD\t"
                                        << "\tPRD\thttps://"
                                        << ""
                                        << ""
                                        << "invalid host name";
    // Relabels the PRD row as SIT. The profile then gives a host for a cell that the matrix
    // already fills.
    QTest::newRow("profile sets a shared cell") << "profile.tsv"
                                                << "host\tsso\tPRD\t"
                                                << "\tPRD\t"
                                                << "\tSIT\t"
                                                << ""
                                                << ""
                                                << "the matrix sets it";
    // One letter is changed in a reference of the form role@kind, so it points to a role that does
    // not exist.
    QTest::newRow("matrix names an unknown role") << "host-roles.tsv"
                                                  << "sso/ticket\t"
                                                  << "sso@SIT"
                                                  << "ssx@SIT"
                                                  << ""
                                                  << ""
                                                  << "no known role";
}

void TestRegistryProfile::generatorStopsOnBrokenInput()
{
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, reportedFile);
    QFETCH(QString, reportedLine);
    QFETCH(QString, message);

    const QString dir = copyData();
    QVERIFY(!dir.isEmpty());
    // Applies the edit and yields the line where the fault is expected, unless the row names
    // another place.
    int reported = editLine(dir + '/' + file, line, from, to);
    QVERIFY(reported > 0);
    if (reportedFile.isEmpty()) {
        reportedFile = file;
    } else {
        // Without a replacement text this only searches. It runs after the edit, so the number is
        // the one the generator will see.
        reported = editLine(dir + '/' + reportedFile, reportedLine);
        QVERIFY(reported > 0);
    }

    const QString out = dir + QStringLiteral("/out");
    const GeneratorRun run = runGenerator(dir, dir + QStringLiteral("/profile.tsv"), out);
    QCOMPARE(run.exitCode, 1);
    const QString where = QStringLiteral("%1/%2:%3:").arg(dir, reportedFile).arg(reported);
    QVERIFY2(run.errors.contains(where), qPrintable(where + " not in " + run.errors));
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    // The directory is part of this row's own copy, so a file found here could only come from this
    // run.
    QVERIFY(!QFile::exists(out + QStringLiteral("/endpointregistrydata.cpp")));
}

TOVANE_TEST_MAIN(TestRegistryProfile, QCoreApplication)
#include "tst_registry_profile.moc"
