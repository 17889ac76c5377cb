/*
 * Runs the start of the program's settings against real folders and checks what it leaves in
 * global.ini, basic.ini, the profile folders and the log. prepare() gives a case its own
 * configuration folder, passed through XDG_CONFIG_HOME, and its own current directory with a data
 * folder; the case then plants files, runs an obscfg and reads the results back from disk or from
 * the open configurations. Environment, current directory and captured log belong to the whole
 * process, so init() resets the log and the locale variables before each case, and prepare() has
 * to come before the obscfg that uses the folders.
 */
#include "testmain.h"

#include "obscfg.h"
#include "sdktestsupport.h"

#include <obs.h>
#include <util/config-file.h>

using SdkTest::IniContent;
using SdkTest::readIni;
using SdkTest::writeFile;

namespace {

// Cleared before each row, since a locale set on the machine could choose a translation, and the
// translated "Untitled" becomes the name of the profile folder that kProfile spells out.
const char *const kLocaleVariables[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };

// One configuration folder and one current directory per case.
struct Sandbox
{
    QString config;
    QString work;

    QString path(const QString &relative) const { return config + QLatin1Char('/') + relative; }
    QString data(const QString &relative) const
    {
        return work + QStringLiteral("/data/obs-studio/") + relative;
    }
};

Sandbox prepare(const QString &name, bool shippedData = true)
{
    Sandbox box { TestSupport::makeCaseDir(name + QStringLiteral("-config")),
                  TestSupport::makeCaseDir(name + QStringLiteral("-work")) };
    // Both this variable and the current directory must be set before an obscfg starts: the
    // configuration root comes from the one, the data folder is looked up from the other.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(box.config));
    QDir::setCurrent(box.work);
    if (shippedData)
        SdkTest::copyShippedData(box.work);
    return box;
}

// Holds as long as no translation is loaded; with German chosen the folder is called Unbenannt
// instead.
const QString kProfile = QStringLiteral("mixtro/basic/profiles/Untitled/basic.ini");

bool hasError(const QStringList &log)
{
    // Captured lines begin with the level and a bar: "0|Could not find locale.ini path" counts as
    // an error, "2|Using preferred locale 'de-DE'" does not.
    return std::any_of(log.begin(), log.end(),
                       [](const QString &line) { return line.startsWith(QLatin1String("0|")); });
}

} // namespace

class TestObscfg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstStartWritesSettings();
    void globalMigrations_data();
    void globalMigrations();
    void basicMigrations_data();
    void basicMigrations();
    void oldLayoutIsMoved();
    void locale_data();
    void locale();
    void dataFolderTwoLevelsUp();
    void noConfigurationFolder();
    void profilePathIsNeverCut();
    void splitRtmpUrl_data();
    void splitRtmpUrl();
};

void TestObscfg::initTestCase()
{
    SdkTest::captureLog();
}

// Qt Test calls this before each data row as well, so a row sees just its own log lines and the
// locale variables it sets itself.
void TestObscfg::init()
{
    for (const char *variable : kLocaleVariables)
        qunsetenv(variable);
    SdkTest::clearCapturedLog();
}

void TestObscfg::firstStartWritesSettings()
{
    const Sandbox box = prepare(QStringLiteral("first"));
    obscfg cfg;
    QVERIFY(cfg.initSettings());
    QVERIFY2(!hasError(SdkTest::capturedLog()), qPrintable(SdkTest::capturedLog().join('\n')));

    for (const char *folder : { "mixtro/basic", "mixtro/logs", "mixtro/plugin_config",
                                "mixtro/basic/profiles/Untitled", "mixtro/basic/scenes" })
        QVERIFY2(QFileInfo(box.path(QString::fromLatin1(folder))).isDir(), folder);

    // The profile names reach global.ini with its next save; the flags are saved now.
    const QMap<QString, QString> flags {
        { QStringLiteral("Pre19Defaults"), QStringLiteral("false") },
        { QStringLiteral("Pre21Defaults"), QStringLiteral("false") },
        { QStringLiteral("Pre23Defaults"), QStringLiteral("false") },
        { QStringLiteral("Pre24.1Defaults"), QStringLiteral("false") }
    };
    QCOMPARE(readIni(box.path(QStringLiteral("mixtro/global.ini"))),
             (IniContent { { QStringLiteral("General"), flags } }));
    // config_has_user_value() tells a value that was set from a default, so the four names are
    // known to be set in memory although the file compared just above lacks them.
    for (const char *key : { "Profile", "ProfileDir", "SceneCollection", "SceneCollectionFile" }) {
        QVERIFY(config_has_user_value(cfg.globalConfig(), "Basic", key));
        QCOMPARE(config_get_string(cfg.globalConfig(), "Basic", key), "Untitled");
    }
    // Neither Language nor DisableAudioDucking is in the file compared above, so both answers come
    // from defaults.
    QCOMPARE(config_get_string(cfg.globalConfig(), "General", "Language"), "en-US");
    QVERIFY(config_get_bool(cfg.globalConfig(), "Audio", "DisableAudioDucking"));

    const IniContent basic { { QStringLiteral("General"),
                               { { QStringLiteral("Name"), QStringLiteral("Untitled") } } },
                             { QStringLiteral("Video"),
                               { { QStringLiteral("BaseCX"), QStringLiteral("1600") },
                                 { QStringLiteral("BaseCY"), QStringLiteral("900") },
                                 { QStringLiteral("OutputCX"), QStringLiteral("1600") },
                                 { QStringLiteral("OutputCY"), QStringLiteral("900") } } } };
    QCOMPARE(readIni(box.path(kProfile)), basic);

    // Defaults answer reads and are never written.
    config_t *profile = cfg.basicConfig();
    QCOMPARE(config_get_uint(profile, "SimpleOutput", "VBitrate"), 2500ull);
    QCOMPARE(config_get_uint(profile, "SimpleOutput", "ABitrate"), 160ull);
    QVERIFY(config_get_bool(profile, "SimpleOutput", "EnforceBitrate"));
    QCOMPARE(config_get_string(profile, "SimpleOutput", "Preset"), "veryfast");
    // A key with neither a value nor a default reads as a null pointer, not as an empty string.
    QVERIFY(!config_get_string(profile, "SimpleOutput", "x264Settings"));
    QCOMPARE(config_get_uint(profile, "Output", "DelaySec"), 20ull);
    QVERIFY(config_get_bool(profile, "Output", "Reconnect"));
    QCOMPARE(config_get_uint(profile, "Output", "MaxRetries"), 20ull);
    QCOMPARE(config_get_string(profile, "Output", "BindIP"), "default");
    QVERIFY(!config_get_bool(profile, "Output", "DynamicBitrate"));

    // The controller's sizes stay in memory until basic.ini is saved.
    obs_video_info video {};
    video.base_width = 1920;
    video.base_height = 1080;
    video.output_width = 1280;
    video.output_height = 720;
    cfg.setVideoSize(&video);
    // Null must leave the sizes of the call before it untouched: OutputCX still reads 1280 and
    // BaseCY 1080, while the file on disk keeps 1600 by 900.
    cfg.setVideoSize(nullptr);
    QCOMPARE(config_get_uint(profile, "Video", "OutputCX"), 1280ull);
    QCOMPARE(config_get_uint(profile, "Video", "BaseCY"), 1080ull);
    QCOMPARE(readIni(box.path(kProfile)), basic);

    QCOMPARE(cfg.str("no such key"), "no such key");
}

void TestObscfg::globalMigrations_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QStringList>("expected"); // key=value of [General]
    QTest::addColumn<bool>("saved");

    // The major version sits in the top byte of LastVersion, so 20.0.0 is 20 << 24 = 335544320. A
    // flag missing from the file becomes true if that version is older than the one in the flag's
    // name: 20 is past 19, but before 21, 23 and 24.1.
    const QByteArray v20 = "[General]\nLastVersion=" + QByteArray::number(20 << 24) + "\n";
    QTest::newRow("20.0.0") << v20
                            << QStringList { "Pre19Defaults=false", "Pre21Defaults=true",
                                             "Pre23Defaults=true", "Pre24.1Defaults=true",
                                             "HotkeyFocusType=" }
                            << true;
    QTest::newRow("20.0.0 with DisableHotkeysInFocus")
        << v20 + "DisableHotkeysInFocus=true\n"
        << QStringList { "Pre19Defaults=false", "HotkeyFocusType=DisableHotkeysInFocus" } << true;
    // The patch number is added at the low end: (24 << 24) + 5 = 402653189. 24.0.5 is newer than
    // 23 but older than 24.1, so the two flags differ.
    QTest::newRow("24.0.5 without flags")
        << "[General]\nLastVersion=" + QByteArray::number((24 << 24) + 5) + "\n"
        << QStringList { "Pre23Defaults=false", "Pre24.1Defaults=true" } << true;
    const QByteArray flags = "Pre19Defaults=false\nPre21Defaults=false\nPre23Defaults=false\n"
                             "Pre24.1Defaults=false\n";
    // The flags are the same as in the 25.0.0 row, yet this file is saved: the hotkey step applies
    // to version 23 and saves even when, without DisableHotkeysInFocus, it leaves HotkeyFocusType
    // out.
    QTest::newRow("23.0.0 with flags: saved for the hotkeys")
        << "[General]\nLastVersion=" + QByteArray::number(23 << 24) + "\n" + flags
        << QStringList { "HotkeyFocusType=" } << true;
    QTest::newRow("25.0.0 with flags: untouched")
        << "[General]\nLastVersion=" + QByteArray::number(25 << 24) + "\n" + flags
        << QStringList { "Pre24.1Defaults=false" } << false;
}

void TestObscfg::globalMigrations()
{
    QFETCH(QByteArray, initial);
    QFETCH(QStringList, expected);
    QFETCH(bool, saved);

    const Sandbox box = prepare(QStringLiteral("global"));
    const QString file = box.path(QStringLiteral("mixtro/global.ini"));
    QVERIFY(writeFile(file, initial));
    // Has to be read before the run. A save creates its new file while the old one still exists,
    // so the two cannot share an inode number, and a change shows a save even if the contents are
    // equal.
    const ino_t before = SdkTest::inode(file);
    obscfg cfg;
    // Calls two steps on their own instead of initSettings(), so the inode comparison below speaks
    // for the global.ini step alone.
    QVERIFY(cfg.make_user_directories());
    QVERIFY(cfg.init_global_config());

    // A save writes a new file and renames it over the old one.
    QCOMPARE(SdkTest::inode(file) != before, saved);
    const auto general = readIni(file).value(QStringLiteral("General"));
    for (const QString &pair : expected) {
        // "HotkeyFocusType=" splits into the key and an empty value, which stands for a key that
        // must be absent.
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (value.isEmpty())
            QVERIFY2(!general.contains(key), qPrintable(key));
        else
            QCOMPARE(general.value(key), value);
    }
}

void TestObscfg::basicMigrations_data()
{
    QTest::addColumn<QByteArray>("global");
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QStringList>("expected"); // Section/key=value; an empty value: absent

    // Names the profile in advance, so the start opens the planted basic.ini.
    const QByteArray global = "[Basic]\nProfile=Untitled\nProfileDir=Untitled\n";
    // A base size with one side missing is replaced as a pair by 1600 by 900, while the complete
    // output size is kept.
    QTest::newRow("BaseCX without BaseCY")
        << global << QByteArray("[Video]\nBaseCX=1280\nOutputCX=1280\nOutputCY=720\n")
        << QStringList { "Video/BaseCX=1600", "Video/BaseCY=900", "Video/OutputCX=1280",
                         "Video/OutputCY=720" };
    // Tracks count from 1 and the mixes are a bit mask, so track 3 becomes 1 << 2 = 4.
    // Pre22.1Settings=true records the conversion, which is why the next row, where it is already
    // set, gets no FFAudioMixes.
    QTest::newRow("FFAudioTrack 3")
        << global << QByteArray("[AdvOut]\nFFAudioTrack=3\n")
        << QStringList { "AdvOut/FFAudioMixes=4", "AdvOut/Pre22.1Settings=true" };
    QTest::newRow("FFAudioTrack 3, migrated before")
        << global << QByteArray("[AdvOut]\nFFAudioTrack=3\nPre22.1Settings=true\n")
        << QStringList { "AdvOut/FFAudioMixes=" };
    // Track 70 would need bit 69, beyond even a 64-bit mask, so the expected mask is 0: no track
    // at all.
    QTest::newRow("FFAudioTrack 70") << global << QByteArray("[AdvOut]\nFFAudioTrack=70\n")
                                     << QStringList { "AdvOut/FFAudioMixes=0" };
    // The same conversion, 1 << 1 = 2, but here the old key has to disappear.
    QTest::newRow("RecTrackIndex 2")
        << global << QByteArray("[AdvOut]\nRecTrackIndex=2\n")
        << QStringList { "AdvOut/RecTracks=2", "AdvOut/RecTrackIndex=" };
    QTest::newRow("Pre24.1Defaults") << global + "[General]\nPre24.1Defaults=true\n"
                                     << QByteArray("[General]\nName=Mine\n")
                                     << QStringList { "Twitch/AddonChoice=3", "General/Name=Mine" };
    QTest::newRow("no Pre24.1Defaults")
        << global << QByteArray("[General]\nName=Mine\n") << QStringList { "Twitch/AddonChoice=" };
}

void TestObscfg::basicMigrations()
{
    QFETCH(QByteArray, global);
    QFETCH(QByteArray, initial);
    QFETCH(QStringList, expected);

    const Sandbox box = prepare(QStringLiteral("basic"));
    QVERIFY(writeFile(box.path(QStringLiteral("mixtro/global.ini")), global));
    QVERIFY(writeFile(box.path(kProfile), initial));
    obscfg cfg;
    QVERIFY(cfg.initSettings());

    const IniContent basic = readIni(box.path(kProfile));
    for (const QString &pair : expected) {
        const QString section = pair.section(QLatin1Char('/'), 0, 0);
        // "AdvOut/Pre22.1Settings=true" gives the section AdvOut, the key Pre22.1Settings and the
        // value true.
        const QString key = pair.section(QLatin1Char('/'), 1).section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (value.isEmpty())
            QVERIFY2(!basic.value(section).contains(key), qPrintable(pair));
        else
            QCOMPARE(basic.value(section).value(key), value);
    }
}

// The older folder layout has one basic.ini and one scenes.json directly under basic. The start
// must move both, contents included, to places named Untitled. The stored Name=Old survives, so
// the folder's name does not overwrite it.
void TestObscfg::oldLayoutIsMoved()
{
    const Sandbox box = prepare(QStringLiteral("moved"));
    QVERIFY(writeFile(box.path(QStringLiteral("mixtro/basic/basic.ini")), "[General]\nName=Old\n"));
    QVERIFY(writeFile(box.path(QStringLiteral("mixtro/basic/scenes.json")), "{\"sources\":[]}"));
    obscfg cfg;
    QVERIFY(cfg.initSettings());

    QVERIFY(!QFileInfo::exists(box.path(QStringLiteral("mixtro/basic/basic.ini"))));
    QVERIFY(!QFileInfo::exists(box.path(QStringLiteral("mixtro/basic/scenes.json"))));
    QCOMPARE(
        readIni(box.path(kProfile)).value(QStringLiteral("General")).value(QStringLiteral("Name")),
        QStringLiteral("Old"));
    QCOMPARE(SdkTest::readFile(box.path(QStringLiteral("mixtro/basic/scenes/Untitled.json"))),
             QByteArray("{\"sources\":[]}"));
}

void TestObscfg::locale_data()
{
    QTest::addColumn<QByteArray>("language"); // LANGUAGE
    QTest::addColumn<QByteArray>("lang"); // LANG
    QTest::addColumn<QByteArray>("lcAll"); // LC_ALL
    QTest::addColumn<QString>("userLanguage"); // [General] Language, empty: none
    QTest::addColumn<QStringList>("localeIni"); // tags; empty: no locale.ini
    QTest::addColumn<QStringList>("files"); // tags with a locale/<tag>.ini
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("untitled");
    QTest::addColumn<QString>("log"); // a line the log must hold

    const QStringList europe { "en-US", "de-DE", "fr-FR" };
    // With pt-PT ahead of pt-BR, a plain two-letter match finds pt-PT first. pt_BR must therefore
    // win by its full tag, while pt_AO, which has no entry of its own, takes pt-PT.
    const QStringList portuguese { "en-US", "pt-PT", "pt-BR" };
    QTest::newRow("LANGUAGE de_DE:fr_FR")
        << QByteArray("de_DE:fr_FR") << QByteArray() << QByteArray() << QString() << europe
        << QStringList { "de-DE", "fr-FR" } << true << "Unbenannt"
        << "2|Using preferred locale 'de-DE'";
    QTest::newRow("LANGUAGE fr_FR:de_DE")
        << QByteArray("fr_FR:de_DE") << QByteArray() << QByteArray() << QString() << europe
        << QStringList { "de-DE", "fr-FR" } << true << "Sans titre"
        << "2|Using preferred locale 'fr-FR'";
    QTest::newRow("pt_BR: exact tag over pt-PT")
        << QByteArray("pt_BR") << QByteArray() << QByteArray() << QString() << portuguese
        << QStringList { "pt-PT", "pt-BR" } << true << "Sem nome"
        << "2|Using preferred locale 'pt-BR'";
    QTest::newRow("pt_AO: first two-letter match")
        << QByteArray("pt_AO") << QByteArray() << QByteArray() << QString() << portuguese
        << QStringList { "pt-PT", "pt-BR" } << true << "Sem título"
        << "2|Using preferred locale 'pt-PT'";
    QTest::newRow("LANG de_DE.UTF-8")
        << QByteArray() << QByteArray("de_DE.UTF-8") << QByteArray() << QString() << europe
        << QStringList { "de-DE" } << true << "Unbenannt"
        << "2|Using preferred locale 'de-DE'";
    // de-DE is listed in locale.ini but has no text file here: the start still succeeds and the
    // English texts stay.
    QTest::newRow("preferred language without its file")
        << QByteArray("de_DE") << QByteArray() << QByteArray() << QString() << europe
        << QStringList {} << true << "Untitled" << QString();
    // English at the head of the list ends the search, so de_DE after it is not used although its
    // file exists.
    QTest::newRow("English preferred first")
        << QByteArray("en_US:de_DE") << QByteArray() << QByteArray() << QString() << europe
        << QStringList { "de-DE" } << true << "Untitled" << QString();
    QTest::newRow("LC_ALL C") << QByteArray() << QByteArray() << QByteArray("C") << QString()
                              << europe << QStringList { "de-DE" } << true << "Untitled"
                              << QString();
    // The user's Language outranks LANGUAGE even when its file is missing: an error is logged and
    // English stays, with no fallback to de-DE and no failed start.
    QTest::newRow("user Language without a file")
        << QByteArray("de_DE") << QByteArray() << QByteArray() << "xx-YY" << europe
        << QStringList { "de-DE" } << true << "Untitled"
        << "0|Could not find locale file 'locale/xx-YY.ini'";
    // locale.ini is not needed when the user has set a Language; the last row has neither, and its
    // start fails.
    QTest::newRow("user Language de-DE, no locale.ini")
        << QByteArray() << QByteArray() << QByteArray() << "de-DE" << QStringList {}
        << QStringList { "de-DE" } << true << "Unbenannt" << QString();
    QTest::newRow("user en-US, no locale.ini")
        << QByteArray("de_DE") << QByteArray() << QByteArray() << "en-US" << QStringList {}
        << QStringList { "de-DE" } << true << "Untitled" << QString();
    QTest::newRow("no locale.ini")
        << QByteArray("de_DE") << QByteArray() << QByteArray() << QString() << QStringList {}
        << QStringList { "de-DE" } << false << QString() << "0|Could not find locale.ini path";
}

void TestObscfg::locale()
{
    QFETCH(QByteArray, language);
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, lcAll);
    QFETCH(QString, userLanguage);
    QFETCH(QStringList, localeIni);
    QFETCH(QStringList, files);
    QFETCH(bool, ok);
    QFETCH(QString, untitled);
    QFETCH(QString, log);

    const QMap<QString, QString> translations { { "de-DE", "Unbenannt" },
                                                { "fr-FR", "Sans titre" },
                                                { "pt-PT", "Sem título" },
                                                { "pt-BR", "Sem nome" } };
    const Sandbox box = prepare(QStringLiteral("locale"));
    // The shipped list goes away, so that the row's own tags alone decide. The check also proves
    // that the data folder had been copied.
    QVERIFY(QFile::remove(box.data(QStringLiteral("locale.ini"))));
    if (!localeIni.isEmpty()) {
        QByteArray ini;
        for (const QString &tag : localeIni)
            ini += "[" + tag.toUtf8() + "]\nName=" + tag.toUtf8() + "\n";
        QVERIFY(writeFile(box.data(QStringLiteral("locale.ini")), ini));
    }
    for (const QString &tag : files)
        QVERIFY(writeFile(box.data(QStringLiteral("locale/%1.ini").arg(tag)),
                          "Untitled=\"" + translations.value(tag).toUtf8() + "\"\n"));
    if (!userLanguage.isEmpty())
        QVERIFY(writeFile(box.path(QStringLiteral("mixtro/global.ini")),
                          "[General]\nLanguage=" + userLanguage.toUtf8() + "\n"));
    if (!language.isEmpty())
        qputenv("LANGUAGE", language);
    if (!lang.isEmpty())
        qputenv("LANG", lang);
    if (!lcAll.isEmpty())
        qputenv("LC_ALL", lcAll);

    obscfg cfg;
    QCOMPARE(cfg.initSettings(), ok);
    const QStringList logged = SdkTest::capturedLog();
    // An empty column means that no line is required, not that none was written.
    if (!log.isEmpty())
        QVERIFY2(logged.contains(log), qPrintable(logged.join('\n')));
    if (!ok) {
        QVERIFY(logged.contains(QStringLiteral("0|obscfg::init| init locale file failed")));
        return;
    }
    QCOMPARE(QString::fromUtf8(cfg.str("Untitled")), untitled);
    // The translation names the profile.
    QVERIFY(QFileInfo(box.path(QStringLiteral("mixtro/basic/profiles/%1/basic.ini").arg(untitled)))
                .isFile());
    QCOMPARE(QString::fromUtf8(config_get_string(cfg.basicConfig(), "General", "Name")), untitled);
}

void TestObscfg::dataFolderTwoLevelsUp()
{
    // The data folder two levels above the current directory is found too; a
    // missing English file fails the locale step.
    const Sandbox box = prepare(QStringLiteral("levels"));
    // Seen from bin/64bit, the data folder is ../../data/obs-studio.
    const QString deeper = box.work + QStringLiteral("/bin/64bit");
    QVERIFY(QDir().mkpath(deeper));
    QVERIFY(QDir::setCurrent(deeper));
    {
        // The block ends the first obscfg before the English file is taken away, so the second one
        // has to look for it anew.
        obscfg cfg;
        QVERIFY(cfg.initSettings());
    }
    QVERIFY(QFile::remove(box.data(QStringLiteral("locale/en-US.ini"))));
    obscfg cfg;
    QVERIFY(!cfg.initSettings());
    QVERIFY(SdkTest::capturedLog().contains(QStringLiteral("0|Failed to find locale/en-US.ini")));
}

void TestObscfg::noConfigurationFolder()
{
    // Without HOME and XDG_CONFIG_HOME libobs would abort; here it is a failure.
    prepare(QStringLiteral("nohome"));
    const QByteArray home = qgetenv("HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    bool ok;
    {
        obscfg cfg;
        ok = cfg.initSettings();
    }
    // HOME comes back before the first check, because a failing QVERIFY returns from the function
    // and would leave the later cases without it. The obscfg is already destroyed by then, so its
    // whole life passes without the variables.
    qputenv("HOME", home);
    QVERIFY(!ok);
    QVERIFY(SdkTest::capturedLog().contains(
        QStringLiteral("0|make_user_directories| get_config_path(mixtro/basic) failed, ret = -1")));
}

void TestObscfg::profilePathIsNeverCut()
{
    const Sandbox box = prepare(QStringLiteral("profile"));
    obscfg cfg;
    char buffer[512];
    QCOMPARE(cfg.getProfilePath(buffer, sizeof(buffer), "basic.ini"), -1); // no ProfileDir yet
    QVERIFY(cfg.initSettings());

    const QByteArray expected
        = QFile::encodeName(box.path(QStringLiteral("mixtro/basic/profiles/Untitled")));
    // An empty file name gives the folder without a trailing slash, and the length is counted in
    // encoded bytes.
    QCOMPARE(cfg.getProfilePath(buffer, sizeof(buffer), ""), int(expected.size()));
    QCOMPARE(QByteArray(buffer), expected);
    // A slash and the 12 characters of service.json add 13; the terminating zero is not counted.
    QCOMPARE(cfg.getProfilePath(buffer, sizeof(buffer), "service.json"), int(expected.size()) + 13);
    // One byte short: the path with its terminating zero needs expected.size() + 14, so the call
    // reports -1 instead of giving a cut path.
    QCOMPARE(cfg.getProfilePath(buffer, size_t(expected.size()) + 13, "service.json"), -1);
    QCOMPARE(cfg.getProfilePath(nullptr, 10, "service.json"), -1);
}

void TestObscfg::splitRtmpUrl_data()
{
    QTest::addColumn<QByteArray>("url"); // null: a null pointer
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("server and key")
        << QByteArray("rtmp://live.example.test/app/stream-key") << true
        << QByteArray("rtmp://live.example.test/app/") << QByteArray("stream-key");
    // The cut is made at the last slash of the whole string, even one inside the query: the server
    // part ends in sign=a/ and the key is b.
    QTest::newRow("query in the key")
        << QByteArray("rtmp://h:1935/live/k?sign=a/b") << true
        << QByteArray("rtmp://h:1935/live/k?sign=a/") << QByteArray("b");
    QTest::newRow("trailing slash: empty key")
        << QByteArray("rtmp://h/live/") << true << QByteArray("rtmp://h/live/") << QByteArray("");
    QTest::newRow("no slash") << QByteArray("rtmp:host") << false << QByteArray() << QByteArray();
    QTest::newRow("empty") << QByteArray("") << false << QByteArray() << QByteArray();
    // A default-constructed QByteArray is null, unlike the empty one in the row before, and
    // splitRtmpUrl() below turns it into a null pointer.
    QTest::newRow("null") << QByteArray() << false << QByteArray() << QByteArray();
}

void TestObscfg::splitRtmpUrl()
{
    QFETCH(QByteArray, url);
    QFETCH(bool, ok);
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, key);
    std::string gotServer;
    std::string gotKey;
    // For a refused URL both outputs must still be empty, as they were before the call.
    QCOMPARE(obscfg::splitRtmpUrl(url.isNull() ? nullptr : url.constData(), &gotServer, &gotKey),
             ok);
    QCOMPARE(QByteArray::fromStdString(gotServer), server);
    QCOMPARE(QByteArray::fromStdString(gotKey), key);

    // Without libobs running there is no service: refused either way.
    obscfg cfg;
    // The two messages show the order of the checks: the URL is judged first, and a good one gets
    // as far as the missing service.
    QVERIFY(!cfg.update_service(url.isNull() ? nullptr : url.constData()));
    const QString expected = ok
        ? QStringLiteral("0|obscfg||update service: no service.")
        : QStringLiteral("0|obscfg||update service: invalid argument. url is");
    QVERIFY2(SdkTest::capturedLog().last().startsWith(expected),
             qPrintable(SdkTest::capturedLog().last()));
}

TOVANE_TEST_MAIN(TestObscfg, QCoreApplication)
#include "tst_obscfg.moc"
