/*
 * Checks the settings paths of each environment, the copying of an old settings file into the new
 * one, the design-emotion folders, the installed version and the language choice, all through
 * CommonFun and below a sandboxed documents folder. Before each test a new ConfigFixture is made
 * and the settings folder is emptied, so the test itself decides which ini files exist when the
 * tested call runs. Values that pass through the fixture's writer are read back from disk only
 * after waitForWriter, while the migration and the version must be on disk as soon as their calls
 * return.
 */
#include "configsupport/configfixture.h"
#include "core/commonfun.h"
#include "records/account/loginuserinfo.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>

namespace {

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Worked out anew on each call, because the settings folder changes with the environment type set
// on the fixture's context. A stored path could point into another environment's folder.
QString oldIniPath()
{
    return CommonFun::getAppSettingsDir() + QStringLiteral("/IMInfo.ini");
}

// A room address in the old file's long form.
QString oldRoom(const QString &room)
{
    return room + QStringLiteral("@conference.") + CommonFun::OLD_CONFERENCE_HOST;
}

// The invalid default makes an absent key come back as an empty string through toString(), which
// equals the QString() that the rows use for a key that must not have been written.
QVariant readNew(const QString &key)
{
    return CommonFun::readConfigValue(CommonFun::getNewIMInfoIniPath(), key, QVariant());
}

} // namespace

class TestPathsMigration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void environmentPaths_data();
    void environmentPaths();
    void separators_data();
    void separators();
    void designEmotionFolders();
    void designEmotionNamesStayInside();
    void migration();
    void migrationOfAFileWithoutGroups();
    void messageFileSettingsAtStartUp_data();
    void messageFileSettingsAtStartUp();
    void installedVersion();
    void language_data();
    void language();

private:
    // Owned for one test at a time: init makes it, and cleanup destroys it before the next test
    // sets up its own.
    std::unique_ptr<ConfigFixture> m_fixture;
    // A member rather than a local, because the context is given its address. A failed check
    // returns from a test at once, before the line that sets the context's pointer back to null.
    LoginUserInfo m_account;
};

// The fixture comes before the settings folder is asked for, since the folder's path depends on
// the environment type of the fixture's context. Removing the folder and making it again leaves no
// ini file from an earlier test or data row. If the check fails here, Qt Test does not run the
// test function.
void TestPathsMigration::init()
{
    m_fixture = std::make_unique<ConfigFixture>();
    QDir(CommonFun::getAppSettingsDir()).removeRecursively();
    QVERIFY(QDir().mkpath(CommonFun::getAppSettingsDir()));
}

void TestPathsMigration::cleanup()
{
    m_fixture.reset();
    // The language test replaces the default locale of the whole process, so it is set back here
    // for the rows and tests that follow, also after a failed check.
    QLocale::setDefault(QLocale::system());
}

void TestPathsMigration::environmentPaths_data()
{
    // The two text columns are endings added to the documents folder: kind 1 gives documents +
    // "/TovaneImFilesSit" for the files and documents + "/TovaneImSit" for the settings. The last
    // row holds a number with no folders of its own, which must fall back to the production names.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("userFiles");
    QTest::addColumn<QString>("settings");
    // clang-format off
    QTest::newRow("0 production") << 0 << "/TovaneImFiles" << "/TovaneIm";
    QTest::newRow("1 SIT") << 1 << "/TovaneImFilesSit" << "/TovaneImSit";
    QTest::newRow("2 PRE") << 2 << "/TovaneImFilesPre" << "/TovaneImPre";
    QTest::newRow("3 PREXG") << 3 << "/TovaneImFilesPreXG" << "/TovaneImPreXG";
    QTest::newRow("7 unknown: production") << 7 << "/TovaneImFiles" << "/TovaneIm";
    // clang-format on
}

void TestPathsMigration::environmentPaths()
{
    QFETCH(int, kind);
    QFETCH(QString, userFiles);
    QFETCH(QString, settings);
    m_fixture->context().setEnvironmentType(kind);
    const QString docs = documents();
    // The tests of this class delete and write folders built from this path, so it has to lie
    // inside the sandbox and not in the documents of whoever runs them.
    QVERIFY(docs.startsWith(TestSupport::sandboxRoot()));
    QCOMPARE(CommonFun::getDocumentsDir(), docs);
    QCOMPARE(CommonFun::getUserFilesRootDir(), docs + userFiles);
    QCOMPARE(CommonFun::getAppSettingsDir(), docs + settings);
    QCOMPARE(CommonFun::getNewIMInfoIniPath(), docs + settings + "/newIMInfo.ini");
    QCOMPARE(CommonFun::getVersionIniPath(), docs + settings + "/Version.ini");
    // A newly constructed record must already carry the root of the environment set above, so the
    // root has to be looked up at construction and not remembered from an earlier environment.
    QCOMPARE(UserSettingData().strUserFilesRoot, docs + userFiles);
}

void TestPathsMigration::separators_data()
{
    // Each backslash counts as a slash before doubled ones are joined. In the first row the
    // literal's four backslashes are two in the text, and those two end up as one slash.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cleaned");
    // clang-format off
    QTest::newRow("backslashes and a doubled one")
        << "C:\\Users\\a\\\\Documents" << "C:/Users/a/Documents";
    QTest::newRow("doubled slash") << "/home/a//Documents" << "/home/a/Documents";
    // The pass goes on behind each pair it has joined and does not look at its own result again:
    // in "///" the first two become one and the third stays, which leaves two; "////" is two pairs
    // and also leaves two.
    QTest::newRow("one pass: three become two") << "/a///b" << "/a//b";
    QTest::newRow("four become two") << "a////b" << "a//b";
    QTest::newRow("clean already") << "/home/a/Documents" << "/home/a/Documents";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void TestPathsMigration::separators()
{
    QFETCH(QString, path);
    QFETCH(QString, cleaned);
    QCOMPARE(CommonFun::cleanPathSeparators(path), cleaned);
}

// The getters return the full path whether or not the folders could be made, so the returned text
// and the state of the disk are checked separately after the calls.
void TestPathsMigration::designEmotionFolders()
{
    m_account.userId = QStringLiteral("u1");
    m_fixture->context().setLoginUserInfo(&m_account);
    const QString data
        = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
              .absoluteFilePath();
    const QString user = data + "/designEmotion/u1/";
    // Folders left by an earlier run would make the checks for missing folders fail, and init
    // empties only the settings folder, not this one.
    QDir(data + "/designEmotion").removeRecursively();

    // One level only: without the user's folder nothing is made.
    QCOMPARE(CommonFun::getDesignEmotionDir("p1"), user + "p1/");
    QVERIFY(!QFileInfo::exists(user));
    QCOMPARE(CommonFun::getDesignEmotionCoverDir("p1", "c.png"), user + "p1/cover/c.png");
    QVERIFY(!QFileInfo::exists(user + "p1"));

    // Once the user's folder is there, a single call for the cover makes two levels below it:
    // first "p1", then "p1/cover".
    QVERIFY(QDir().mkpath(user));
    QCOMPARE(CommonFun::getDesignEmotionCoverDir("p1", "c.png"), user + "p1/cover/c.png");
    QVERIFY(QFileInfo(user + "p1/cover").isDir());
    QCOMPARE(CommonFun::getDesignEmotionBackgroundDir("p1", "b.png"), user + "p1/background/b.png");
    // An empty picture name gives the folder itself, with its closing slash.
    QCOMPARE(CommonFun::getDesignEmotionDiagramDir("p1", QString()), user + "p1/diagram/");
    QVERIFY(QFileInfo(user + "p1/background").isDir() && QFileInfo(user + "p1/diagram").isDir());
    m_fixture->context().setLoginUserInfo(nullptr);
}

// Each name must end up as one path part. Separators become underscores, and a part that is just
// ".." becomes "__". So "../u2" turns into ".._u2", whose dots no longer mean the parent folder,
// and "../../x.png" turns into ".._.._x.png".
void TestPathsMigration::designEmotionNamesStayInside()
{
    // The user id, the pack folder and the picture name come from the service.
    m_account.userId = QStringLiteral("../u2");
    m_fixture->context().setLoginUserInfo(&m_account);
    const QString data
        = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
              .absoluteFilePath();
    QVERIFY(QDir().mkpath(data + "/designEmotion/.._u2"));
    QCOMPARE(CommonFun::getDesignEmotionCoverDir("..", "../../x.png"),
             data + "/designEmotion/.._u2/__/cover/.._.._x.png");
    QCOMPARE(CommonFun::getDesignEmotionDir("p/q"), data + "/designEmotion/.._u2/p_q/");
    m_fixture->context().setLoginUserInfo(nullptr);
}

void TestPathsMigration::migration()
{
    const QString oldPath = oldIniPath();
    {
        // The enclosing block ends this object before the file is read below, since the destructor
        // of QSettings writes the pending values to disk.
        QSettings old(oldPath, QSettings::IniFormat);
        old.setValue("RoomMsgSet/" + oldRoom("room1"), "3");
        // Not a number, so it must arrive as "0" in the new file, whereas the "3" above is carried
        // over.
        old.setValue("RoomMsgSet/" + oldRoom("room2"), "many");
        // For this group the addresses inside the value are shortened while the key keeps its long
        // form. In RoomMsgSet it is the key that is shortened.
        old.setValue("DialogOpen/" + oldRoom("room3"),
                     QStringList { oldRoom("room4"), oldRoom("room5") });
        // Names the old host without being a room address, and so must come over unchanged. A
        // plain replacement of the host name in all values would fail here.
        old.setValue("msgSetting/note", "conference room at " + CommonFun::OLD_CONFERENCE_HOST);
        old.setValue("msgSetting/sub/deep", "kept");
        old.setValue("topLevel", "not copied");
    }
    // The bytes before the migration, compared again at the end to show that the old file is only
    // read.
    const QByteArray oldContent = IniText::readFile(oldPath);
    // A spy records only what is emitted after it was made, so it has to exist before the
    // migration is called.
    QSignalSpy queued(m_fixture->writer(), &CModifyConfigFile::signal_changeConfigValues);

    const QString newPath = CommonFun::getNewIMInfoIniPath();
    CommonFun::migrateIMInfoIni(oldPath, newPath);
    QCOMPARE(queued.count(), 0); // written at once, not queued

    QSettings migrated(newPath, QSettings::IniFormat);
    QCOMPARE(migrated.value("RoomMsgSet/room1@c.im"), QVariant("3"));
    QCOMPARE(migrated.value("RoomMsgSet/room2@c.im"), QVariant("0"));
    QCOMPARE(migrated.value("DialogOpen/" + oldRoom("room3")).toStringList(),
             (QStringList { "room4@c.im", "room5@c.im" }));
    QCOMPARE(migrated.value("msgSetting/note").toString(),
             "conference room at " + CommonFun::OLD_CONFERENCE_HOST);
    QCOMPARE(migrated.value("msgSetting/sub/deep").toString(), QStringLiteral("kept"));
    // Five of the six keys written above; the missing one is "topLevel", which belongs to no
    // group.
    QCOMPARE(migrated.allKeys().size(), 5);
    QCOMPARE(IniText::readFile(oldPath), oldContent);
}

// Two sources with nothing to take: a file holding only keys without a group, and a file that is
// not there. Neither may bring the new file into being, because at start-up a new file that exists
// keeps the old one from being migrated.
void TestPathsMigration::migrationOfAFileWithoutGroups()
{
    IniText::writeFile(oldIniPath(), "a=1\nb=2\n");
    CommonFun::migrateIMInfoIni(oldIniPath(), CommonFun::getNewIMInfoIniPath());
    CommonFun::migrateIMInfoIni(CommonFun::getAppSettingsDir() + "/missing.ini",
                                CommonFun::getNewIMInfoIniPath());
    // The absence of the file proves nothing while a queued write could still create it, so the
    // writer gets its turn first.
    m_fixture->waitForWriter();
    QVERIFY(!QFileInfo::exists(CommonFun::getNewIMInfoIniPath()));
}

void TestPathsMigration::messageFileSettingsAtStartUp_data()
{
    // A null QByteArray() means that the file is not made at all. The "%1" in the texts stands for
    // the case folder, which is known only when the test runs.
    QTest::addColumn<QByteArray>("oldFile");
    QTest::addColumn<QByteArray>("newFile");
    QTest::addColumn<QString>("msgFilePath"); // what the record reads; "root": the files root
    QTest::addColumn<QString>("maxTransfer"); // "/msgSetting/MaxTransferFileNum" afterwards
    // clang-format off
    QTest::newRow("old file only: migrated, no defaults")
        << QByteArray("[msgSetting]\nmsgfilepath=%1/migrated\nSaveToMyChosen=1\n")
        << QByteArray() << "%1/migrated" << QString();
    QTest::newRow("neither file: defaults") << QByteArray() << QByteArray() << "root" << "5";
    QTest::newRow("new file present: nothing written")
        << QByteArray("[msgSetting]\nmsgfilepath=%1/old\n")
        << QByteArray("[msgSetting]\nmsgfilepath=%1/current\n") << "%1/current" << QString();
    // clang-format on
}

// The record has to hold the right path as soon as prepareMessageFileSettings returns, while the
// defaults reach the file through the writer. This is why the record is checked before
// waitForWriter and the file after it.
void TestPathsMigration::messageFileSettingsAtStartUp()
{
    QFETCH(QByteArray, oldFile);
    QFETCH(QByteArray, newFile);
    QFETCH(QString, msgFilePath);
    QFETCH(QString, maxTransfer);

    const QByteArray caseDir = TestSupport::makeCaseDir(QStringLiteral("startup")).toUtf8();
    const QString newPath = CommonFun::getNewIMInfoIniPath();
    if (!oldFile.isNull())
        IniText::writeFile(oldIniPath(), oldFile.replace("%1", caseDir));
    // The replacement changes the fetched copy in place, so newFile holds exactly the bytes on
    // disk and can be compared with the file later.
    if (!newFile.isNull())
        IniText::writeFile(newPath, newFile.replace("%1", caseDir));

    CommonFun::prepareMessageFileSettings();
    const UserSettingData *record = UserSettingData::instance();
    // Read in the same run, before the writer has had its turn.
    const QString expected = msgFilePath == QLatin1String("root")
        ? CommonFun::getUserFilesRootDir()
        : msgFilePath.arg(QString::fromUtf8(caseDir));
    QCOMPARE(record->strMsgFilePath, expected);
    // The test never makes "%1/migrated" itself, so the folder must have been made by the call and
    // not merely named in the record.
    QVERIFY(QFileInfo(expected).isDir());

    m_fixture->waitForWriter();
    QCOMPARE(readNew("/msgSetting/MaxTransferFileNum").toString(), maxTransfer);
    if (!newFile.isNull())
        QCOMPARE(IniText::readFile(newPath), newFile);
    // "5" marks the row that starts with neither file; there the whole set of defaults is
    // expected. In the other rows the path must be the one from the file that was found.
    if (maxTransfer == QLatin1String("5")) {
        QCOMPARE(readNew("/msgSetting/SaveToRoot").toString(), QStringLiteral("0"));
        QCOMPARE(readNew("/msgSetting/SaveToMyDoc").toString(), QStringLiteral("1"));
        QCOMPARE(readNew("/msgSetting/SaveToMyChosen").toString(), QStringLiteral("0"));
        QCOMPARE(readNew("/msgSetting/msgfilepath").toString(), CommonFun::getUserFilesRootDir());
    } else {
        QCOMPARE(readNew("/msgSetting/msgfilepath").toString(), expected);
    }
}

void TestPathsMigration::installedVersion()
{
    // Init has emptied the settings folder, so no Version.ini exists at this point and the version
    // text cannot depend on it.
    QCOMPARE(CommonFun::getClientVersionString(), QStringLiteral("5.44.3.0"));
    IniText::writeFile(CommonFun::getVersionIniPath(), "[ThisVersion]\ntitle=TovaneIM\n");
    CommonFun::saveInstalledVersion(QStringLiteral("5.45.0.1"));
    // On disk when the call returns; the title stays.
    QCOMPARE(IniText::storedText(CommonFun::getVersionIniPath(), "ThisVersion", "thisversion"),
             QStringLiteral("5.45.0.1"));
    QCOMPARE(IniText::storedText(CommonFun::getVersionIniPath(), "ThisVersion", "title"),
             QStringLiteral("TovaneIM"));
}

void TestPathsMigration::language_data()
{
    // A non-empty stored value wins over the locale. Without one, zh_TW and zh_HK give "zh_TW",
    // and the other locales in these rows give "zh_CN", English included. An empty stored value
    // counts as none.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    // clang-format off
    QTest::newRow("stored value as stored")
        << QByteArray("[languageSetting]\nlanguage=en\n") << "zh_TW" << "en";
    QTest::newRow("English") << QByteArray() << "en_US" << "zh_CN";
    QTest::newRow("Japanese") << QByteArray() << "ja_JP" << "zh_CN";
    QTest::newRow("Taiwan") << QByteArray() << "zh_TW" << "zh_TW";
    QTest::newRow("Hong Kong") << QByteArray() << "zh_HK" << "zh_TW";
    QTest::newRow("mainland") << QByteArray() << "zh_CN" << "zh_CN";
    QTest::newRow("empty stored value")
        << QByteArray("[languageSetting]\nlanguage=\n") << "zh_HK" << "zh_TW";
    // clang-format on
}

void TestPathsMigration::language()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, locale);
    QFETCH(QString, language);
    if (!stored.isNull())
        IniText::writeFile(CommonFun::getNewIMInfoIniPath(), stored);
    // Replaces the process default, so that the result does not depend on the locale of the
    // machine running the test.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(CommonFun::getLanguage(), language);
    // Asking for the language must not write anything: where the row stored no file, there may be
    // none afterwards.
    QVERIFY(!stored.isNull() || !QFileInfo::exists(CommonFun::getNewIMInfoIniPath()));
}

TOVANE_TEST_MAIN(TestPathsMigration, QCoreApplication)
#include "tst_paths_migration.moc"
