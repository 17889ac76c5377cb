/*
 * Checks the rules that turn user settings and names into picture folders, avatar paths, file
 * filters, birthdays and ages. The functions under test read the user's folders from the
 * UserSettingData singleton, so init() builds a fresh msg/u1 tree and fills the settings before
 * each row. Data functions supply names and expected results, many of them names that try to climb
 * out of the folder. Shipped avatars depend on where the program lies, so that case runs copies of
 * the program as children. cleanup() restores the clock and the current folder, which are shared
 * by the whole process.
 */
#include "core/birthdayrule.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "core/photonamerule.h"
#include "picturesupport/fixturefiles.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDir>

using FixtureFiles::copyProgramTo;

namespace {

using FixtureFiles::kDefaultHead;

// Sets the settings directly, as there is no login here. The design-head folder ends in a slash
// while the user folder does not, which matters when expected paths are put together.
void fillUserSettings(const QString &userDir, const QString &msgFilePath)
{
    UserSettingData *settings = UserSettingData::instance();
    settings->strUserId = QStringLiteral("u1");
    settings->strUserDir = userDir;
    settings->strMsgFilePath = msgFilePath;
    settings->strDesignHeadImageDir = userDir + QStringLiteral("/designHeadImage/");
}

} // namespace

// Prints the avatar path of args[2] (kind 0) with the user folders of args[0]
// and args[1]; the program runs as a copy in a folder of the test's making.
TOVANE_CHILD_CASE(avatarKindZero)
{
    // A child process has its own settings object, so the parent's folders must come in as
    // arguments.
    fillUserSettings(args.value(0), args.value(1));
    // The tag must not be empty, since an empty one gives the default picture whatever the name
    // is.
    const QString path = CommonFun::getAvatarPath(args.value(2), 0, QStringLiteral("tag"));
    printf("path=%s\n", qPrintable(path));
    return 0;
}

class TestHeadPictures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void chatPicDir_data();
    void chatPicDir();
    void chatPicDirRelativeUserDir();
    void chatPicRelDir_data();
    void chatPicRelDir();
    void fileName_data();
    void fileName();
    void imageFileFilter_data();
    void imageFileFilter();
    void sessionGroupIcon_data();
    void sessionGroupIcon();
    void avatarPath_data();
    void avatarPath();
    void avatarPathSystemAvatar();
    void checkAvatarPicture_data();
    void checkAvatarPicture();
    void birthday_data();
    void birthday();
    void photoPathRule_data();
    void photoPathRule();

private:
    // The three folders are nested: m_dir holds m_msgDir, which holds m_userDir.
    QString m_dir;
    QString m_userDir;
    QString m_msgDir;
};

void TestHeadPictures::init()
{
    m_dir = TestSupport::makeCaseDir(QStringLiteral("head"));
    m_msgDir = m_dir + QStringLiteral("/msg");
    m_userDir = m_msgDir + QStringLiteral("/u1");
    // Makes the message folder on the way, so the message root exists unless a row points the
    // settings elsewhere.
    QDir().mkpath(m_userDir);
    fillUserSettings(m_userDir, m_msgDir);
}

// Runs after a failed check as well, so a fixed clock or a changed current folder does not reach
// the next row.
void TestHeadPictures::cleanup()
{
    DisplayClock::useSystemTime();
    QDir::setCurrent(TestSupport::sandboxRoot());
}

// Slashes in the name become underscores, so it stays one folder below "picRec": "../x" turns into
// ".._x". The dots may stay there, but a bare ".." would still mean the parent and becomes "__".
// Without a name the path is returned and no folder is made, not even "picRec".
void TestHeadPictures::chatPicDir_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("expectedTail");
    QTest::addColumn<bool>("created");

    QTest::newRow("no sub-directory") << ""
                                      << "/picRec/" << false;
    QTest::newRow("month") << "202612"
                           << "/picRec/202612/" << true;
    QTest::newRow("climbing name") << "../x"
                                   << "/picRec/.._x/" << true;
    QTest::newRow("absolute name") << "/tmp/evil"
                                   << "/picRec/_tmp_evil/" << true;
    QTest::newRow("dot dot") << ".."
                             << "/picRec/__/" << true;
}

void TestHeadPictures::chatPicDir()
{
    QFETCH(QString, sub);
    QFETCH(QString, expectedTail);
    QFETCH(bool, created);

    const QString dir = CommonFun::getChatPicDir(sub);
    QCOMPARE(dir, m_userDir + expectedTail);
    QCOMPARE(QFileInfo(dir).isDir(), created);
    // Nothing appears beside "picRec" or above the user's folder.
    QCOMPARE(QDir(m_userDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             created ? QStringList { QStringLiteral("picRec") } : QStringList());
    QCOMPARE(QDir(m_msgDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("u1") });
    if (created) {
        // One entry in "picRec" means the name was not split into nested or extra folders.
        QCOMPARE(QDir(m_userDir + QStringLiteral("/picRec"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
                 1);
    }
}

void TestHeadPictures::chatPicDirRelativeUserDir()
{
    // Makes the relative "msg/u1" below resolve to m_userDir; the answer is expected in absolute
    // form.
    QVERIFY(QDir::setCurrent(m_dir));
    fillUserSettings(QStringLiteral("msg/u1"), QStringLiteral("msg"));
    QCOMPARE(CommonFun::getChatPicDir(QStringLiteral("s")),
             m_userDir + QStringLiteral("/picRec/s/"));
    QVERIFY(QFileInfo(m_userDir + QStringLiteral("/picRec/s")).isDir());

    // Before login there is no user folder: an empty answer, nothing made.
    fillUserSettings(QString(), QString());
    QCOMPARE(CommonFun::getChatPicDir(QStringLiteral("s")), QString());
    // The current folder is still m_dir, so an empty user folder taken as a relative path would
    // show up here.
    QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/picRec")));
}

// Same cleaning of the name as in chatPicDir(), but the path starts at "../" and the user's folder
// name instead of an absolute folder.
void TestHeadPictures::chatPicRelDir_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no sub-directory") << ""
                                      << "../u1/picRec/";
    QTest::newRow("month") << "202612"
                           << "../u1/picRec/202612/";
    QTest::newRow("climbing name") << "../x"
                                   << "../u1/picRec/.._x/";
}

void TestHeadPictures::chatPicRelDir()
{
    QFETCH(QString, sub);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::getChatPicRelDir(sub), expected);
    // The page-relative form never creates anything.
    QCOMPARE(QDir(m_userDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// The result is the text after the last slash, so a path ending in a slash gives an empty name.
void TestHeadPictures::fileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute") << "/a/b/c.png"
                              << "c.png";
    QTest::newRow("relative") << "b/c.tar.gz"
                              << "c.tar.gz";
    QTest::newRow("bare name") << "c"
                               << "c";
    QTest::newRow("folder") << "/a/b/"
                            << "";
}

void TestHeadPictures::fileName()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::getFileName(path), expected);
}

// The kind found in the text comes first and the others follow in the order PNG, JPEG, BMP. GIF is
// offered only when the text asks for it. Case does not matter, and a text with no known kind
// gives an empty filter.
void TestHeadPictures::imageFileFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString png = QStringLiteral("PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)");
    const QString jpeg = QStringLiteral("JPEG (*.jpg *.jpeg);;PNG (*.png);;BMP (*.bmp)");
    QTest::newRow("photo.JPEG") << "photo.JPEG" << jpeg;
    // The text is searched as a whole rather than by its suffix, so "png" wins although the name
    // ends in ".jpg".
    QTest::newRow("x.png.jpg, png tested first") << "x.png.jpg" << png;
    QTest::newRow("bmp") << "BMP"
                         << "BMP (*.bmp);;PNG (*.png);;JPEG (*.jpg *.jpeg)";
    QTest::newRow("gif") << "a.gif"
                         << "GIF (*.gif);;PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)";
    QTest::newRow("tif") << "tif"
                         << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHeadPictures::imageFileFilter()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::getImageFileFilter(text), expected);
}

// Indexes 0 to 3 give pictures 1 to 4; any other index in these rows, negative or too large, falls
// back to picture 1.
void TestHeadPictures::sessionGroupIcon_data()
{
    QTest::addColumn<qint64>("index");
    QTest::addColumn<int>("number");
    for (int i = 0; i < 4; ++i)
        QTest::addRow("%d", i) << qint64(i) << i + 1;
    QTest::newRow("4") << qint64(4) << 1;
    QTest::newRow("-1") << qint64(-1) << 1;
    QTest::newRow("2^40") << (qint64(1) << 40) << 1;
    // Cut to 32 bits this index would be 1 and give picture 2. Expecting picture 1 shows that the
    // range is checked on the full 64-bit value; the row before cannot show it, as its low bits
    // are 0.
    QTest::newRow("2^40 + 1") << (qint64(1) << 40) + 1 << 1;
}

void TestHeadPictures::sessionGroupIcon()
{
    QFETCH(qint64, index);
    QFETCH(int, number);
    QCOMPARE(CommonFun::getSessionGroupIcon(index),
             QStringLiteral("Resources/images/SessionGroupIcon/SessionGroup%1.png").arg(number));
}

// Kind 1 puts "hf" before the name, kind 2 "hs", kind 0 nothing, and other kinds give an empty
// path. A name without a dot gets ".jpg", so "123" of kind 1 becomes "hf123.jpg" while "a..b"
// stays as it is. The base is a placeholder because QTest builds the rows before init() sets the
// folders.
void TestHeadPictures::avatarPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("msgRootExists");
    QTest::addColumn<QString>("expected"); // "@base" stands for the design-head base

    QTest::newRow("kind 1") << "123" << 1 << "t" << true << "@base/hf123.jpg";
    QTest::newRow("kind 2") << "abc.png" << 2 << "t" << true << "@base/hsabc.png";
    QTest::newRow("kind 0, no shipped file")
        << "kelion001.png" << 0 << "t" << true << "@base/kelion001.png";
    QTest::newRow("kind 3") << "123" << 3 << "t" << true << "";
    QTest::newRow("kind -1") << "123" << -1 << "t" << true << "";
    // An empty tag or name gives the default picture, unlike an unknown kind, which gives an empty
    // path.
    QTest::newRow("empty tag") << "123" << 1 << "" << true << kDefaultHead;
    QTest::newRow("empty name") << "" << 1 << "t" << true << kDefaultHead;
    QTest::newRow("root missing") << "123" << 1 << "t" << false << "@base/hf123.jpg";
    QTest::newRow("name with slash") << "a/b.jpg" << 1 << "t" << true << kDefaultHead;
    QTest::newRow("name climbing") << "../../x.jpg" << 0 << "t" << true << kDefaultHead;
    QTest::newRow("name ..") << ".." << 2 << "t" << true << kDefaultHead;
    QTest::newRow("name . kind 0") << "." << 0 << "t" << true << kDefaultHead;
    // With its prefix this would be the harmless "hf.", yet it is refused: the bare name is
    // judged, whatever the kind.
    QTest::newRow("name . kind 1") << "." << 1 << "t" << true << kDefaultHead;
    QTest::newRow("name with backslash") << "a\\b.jpg" << 1 << "t" << true << kDefaultHead;
    // The NUL is put in through arg(), because a plain char literal would be read as ending there.
    QTest::newRow("name with NUL")
        << QStringLiteral("a%1b.jpg").arg(QChar(0)) << 1 << "t" << true << kDefaultHead;
    QTest::newRow("dots kept") << "a..b" << 1 << "t" << true << "@base/hfa..b";
}

void TestHeadPictures::avatarPath()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, tag);
    QFETCH(bool, msgRootExists);
    QFETCH(QString, expected);

    QString base = m_userDir + QStringLiteral("/designHeadImage");
    if (!msgRootExists) {
        // Only the message root is missing; the user folder itself still exists. The path must
        // nevertheless move to the general root plus the user id.
        fillUserSettings(m_userDir, m_dir + QStringLiteral("/missing"));
        // The root is asked from CommonFun itself, so this row checks what is appended to it, not
        // where it lies.
        base = CommonFun::getUserFilesRootDir() + QStringLiteral("/u1/designHeadImage");
    }
    expected.replace(QStringLiteral("@base"), base);
    QCOMPARE(CommonFun::getAvatarPath(name, kind, tag), expected);
}

// Kind 0 takes a shipped avatar from the program's folder, as a path relative
// to it, and otherwise the design-head folder.
void TestHeadPictures::avatarPathSystemAvatar()
{
    const QString withAvatars = m_dir + QStringLiteral("/withAvatars");
    const QString without = m_dir + QStringLiteral("/without");
    QDir().mkpath(withAvatars);
    QDir().mkpath(without);
    // The content is no real picture; the choice between the two folders rests on the file being
    // there.
    QVERIFY(
        FixtureFiles::writeFile(withAvatars + QStringLiteral("/Resources/SystemAvatar/kelion001.png"), "png"));
    const QString programWith = copyProgramTo(withAvatars);
    const QString programWithout = copyProgramTo(without);
    QVERIFY(!programWith.isEmpty() && !programWithout.isEmpty());

    const QStringList args = { m_userDir, m_msgDir };
    // Runs the given copy with the same user folders and returns the printed path. A failed child
    // gives an empty path, and its error output goes to the log to explain the mismatch.
    auto pathFrom = [&](const QString &program, const QString &name) {
        const TestSupport::ChildResult result = TestSupport::runChild(
            QStringLiteral("avatarKindZero"), args + QStringList { name }, program, m_dir);
        if (result.exitCode != 0)
            qWarning() << result.standardError;
        return TestSupport::parseKeyValueLines(result.standardOutput).value(QStringLiteral("path"));
    };
    // A name without a suffix looks for ".jpg", which is not shipped.
    QCOMPARE(pathFrom(programWith, QStringLiteral("kelion001")),
             m_userDir + QStringLiteral("/designHeadImage/kelion001.jpg"));
    // The returned path is relative to the program's folder, whereas the fallback below is the
    // full design-head path.
    QCOMPARE(pathFrom(programWith, QStringLiteral("kelion001.png")),
             QStringLiteral("Resources/SystemAvatar/kelion001.png"));
    QCOMPARE(pathFrom(programWithout, QStringLiteral("kelion001.png")),
             m_userDir + QStringLiteral("/designHeadImage/kelion001.png"));
}

// An empty result means the bytes were accepted as a picture; otherwise the default picture's path
// comes back. Lengths are given where the bytes contain a NUL, since QByteArray would stop there:
// the BMP row would shrink from four bytes to three.
void TestHeadPictures::checkAvatarPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("GIF89a") << QByteArray("GIF89a\x01\x00", 8) << "a"
                            << "";
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n") << "a"
                         << "";
    QTest::newRow("JPEG") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) << "a"
                          << "";
    QTest::newRow("BMP") << QByteArray("BM\x36\x00", 4) << "a"
                         << "";
    // The start of a GIF, but too short to be accepted.
    QTest::newRow("three bytes") << QByteArray("GIF") << "a" << kDefaultHead;
    QTest::newRow("empty name") << QByteArray("GIF89a") << "" << kDefaultHead;
    QTest::newRow("other bytes") << QByteArray("<html>") << "a" << kDefaultHead;
    // Long enough and starting like a JPEG, but with E1 as the fourth byte and no "JFIF", so it is
    // refused.
    QTest::newRow("JPEG without JFIF mark")
        << QByteArray("\xFF\xD8\xFF\xE1xxxx") << "a" << kDefaultHead;
}

void TestHeadPictures::checkAvatarPicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::checkAvatarPicture(bytes, name), expected);
}

// The age is the difference of the years, less one while this year's birthday is still ahead, and
// not below 0. Born 1990-12-1 and seen on 2027-2-28 that is 37 - 1 = 36; born in 2030 it is 0, not
// -3. Text that is no valid date gives today and age 0.
void TestHeadPictures::birthday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("birthday"); // invalid: today
    QTest::addColumn<QString>("age");

    // 2027 has no 29 February, so these two days show when such a birthday counts: on the 28th the
    // age is still 2, on 1 March it is 3.
    const QDate feb28(2027, 2, 28);
    const QDate mar1(2027, 3, 1);
    QTest::newRow("29 Feb on 28 Feb") << feb28 << "2024-2-29" << QDate(2024, 2, 29) << "2";
    QTest::newRow("29 Feb on 1 Mar") << mar1 << "2024-2-29" << QDate(2024, 2, 29) << "3";
    QTest::newRow("birthday today") << feb28 << "2000-2-28" << QDate(2000, 2, 28) << "27";
    QTest::newRow("later this year") << feb28 << "1990-12-1" << QDate(1990, 12, 1) << "36";
    QTest::newRow("later this month") << feb28 << "1990-3-1" << QDate(1990, 3, 1) << "36";
    QTest::newRow("born this year, not yet") << feb28 << "2027-12-1" << QDate(2027, 12, 1) << "0";
    QTest::newRow("birth year after this") << feb28 << "2030-1-1" << QDate(2030, 1, 1) << "0";
    QTest::newRow("trimmed") << feb28 << " 1990-1-5 " << QDate(1990, 1, 5) << "37";
    QTest::newRow("month 13") << feb28 << "2000-13-1" << QDate() << "0";
    QTest::newRow("30 Feb") << feb28 << "2000-2-30" << QDate() << "0";
    QTest::newRow("empty") << feb28 << "" << QDate() << "0";
    QTest::newRow("blanks") << feb28 << "   " << QDate() << "0";
    QTest::newRow("other form") << feb28 << "1990/1/5" << QDate() << "0";
}

void TestHeadPictures::birthday()
{
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QDate, birthday);
    QFETCH(QString, age);

    // The rules take today from DisplayClock, so fixing it keeps the expected ages true on
    // whatever day the test runs.
    DisplayClock::setFixedNow(QDateTime(today, QTime(12, 0)));
    const QDate expected = birthday.isValid() ? birthday : today;

    QDate date;
    // A rule that left its output untouched would be seen, since "stale" is no expected value.
    QString ageText = QStringLiteral("stale");
    applyBirthdayRule(text, &date, &ageText);
    QCOMPARE(date, expected);
    QCOMPARE(ageText, age);

    QString dateText;
    ageText = QStringLiteral("stale");
    applyBirthdayTextRule(text, &dateText, &ageText);
    // Month and day carry no leading zeros, as in "2024-2-29". For unreadable text this is today's
    // date, not the text passed in.
    QCOMPARE(dateText, expected.toString(QStringLiteral("yyyy-M-d")));
    QCOMPARE(ageText, age);
}

// A plain name gets ".jpg" and the design-head folder before it. Empty, listed and climbing names
// all end at the default picture, and the default picture's own path is kept.
void TestHeadPictures::photoPathRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << kDefaultHead;
    QTest::newRow("default picture") << kDefaultHead << kDefaultHead;
    QTest::newRow("listed name") << "05.jpg" << kDefaultHead;
    QTest::newRow("ordinary name") << "abc"
                                   << "@designabc.jpg";
    QTest::newRow("climbing name") << "../x.jpg" << kDefaultHead;
}

void TestHeadPictures::photoPathRule()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The folder already ends in a slash, so the placeholder is followed directly by the file
    // name.
    expected.replace(QStringLiteral("@design"), UserSettingData::instance()->strDesignHeadImageDir);
    QString path = QStringLiteral("stale");
    applyPhotoPathRule(name, &path);
    QCOMPARE(path, expected);
}

// This test deals in paths, bytes and texts and makes no pixmap itself, so it runs without a GUI
// application.
TOVANE_TEST_MAIN(TestHeadPictures, QCoreApplication)

#include "tst_head_pictures.moc"
