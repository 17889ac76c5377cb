/*
 * Tests the file, encoding, XML, label and window helpers of CommonFun, and the functions of
 * Platform that open files and start programs. Tests that need files take a case folder from
 * TestSupport::makeCaseDir, write their input there and compare the returned value or what is then
 * on disk. Some state belongs to the whole process: the current directory, the UserSettingData
 * instance and the desktop's URL handlers. The province and shell tests put back what they changed
 * before their last comparisons, because a failing QCOMPARE leaves the test function at once.
 */
#include "core/commonfun.h"
#include "platform.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStorageInfo>
#include <QTextCodec>

namespace {

// Replaces the content of an existing file, since WriteOnly truncates; the folder must already
// exist. The file is closed when the function returns, so the tested code sees all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The macro returns from this helper only: a failure is recorded, but the calling test runs
    // on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// The marker keeps a file that cannot be opened apart from an empty one, and it shows up readably
// in a failed comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives the GBK bytes according to Qt's codec, used both as input files and as expected results.
// It needs a Qt build that has this codec, because codecForName returns null for an unknown name.
QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// Records the URLs handed to the desktop instead of starting programs.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in the order of opening, so one comparison of the list also reveals an extra, missing
    // or reordered call.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name, so it must stay a slot that takes a single QUrl.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class TestCommonFunFiles : public QObject
{
    Q_OBJECT

private slots:
    void freeSpace();
    void copyDirectoryOverwrite();
    void copyDirectoryIntoSubFolders();
    void copyDirectorySkipsLinkCycles();
    void copyDirectoryNeedsTheTargetParent();
    void monthPictureDir();
    void ninePatchBorders();
    void imageType_data();
    void imageType();
    void imageSuffixes();
    void systemFileIcon();
    void gbkRoundTrips_data();
    void gbkRoundTrips();
    void gbkConversionsEndAtTheFirstUnknownCharacter();
    void readTextFilesGbk();
    void readXmlRecords();
    void provinceNames();
    void fitTextToLabel_data();
    void fitTextToLabel();
    void fitTextToLabelTooNarrowEnds();
    void fitTextToLabelHtml();
    void iniContainsKey();
    void isValidFileName_data();
    void isValidFileName();
    void clampWindowPosition_data();
    void clampWindowPosition();
    void topLevelWidget();
    void windowOperationsWithoutADisplay();
    void shellOpensThroughTheDesktop();
    void helperProgramsStartByAbsolutePath();
};

void TestCommonFunFiles::freeSpace()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("free"));
    // The file does not exist; the answer is for the volume that holds its folder.
    const quint64 free = CommonFun::getDiskFreeSpace(dir + "/any-file.txt");
    const qint64 expected = QStorageInfo(dir).bytesFree();
    QVERIFY(free > 0);
    // Other programs write meanwhile; the figures agree to a few megabytes.
    QVERIFY2(qAbs(qint64(free) - expected) < 64 * 1048576,
             qPrintable(QStringLiteral("%1 vs %2").arg(free).arg(expected)));
    // Shifting by 20 turns bytes into whole megabytes and drops the rest: 5000000 >> 20 is 4.
    QVERIFY(qAbs(CommonFun::getDiskFreeMB(dir) - (expected >> 20)) < 64);

    // For a volume that cannot be found the two functions differ: the byte count is 0, but the
    // megabyte count is 20000. A caller of the second cannot tell this from real free space.
    QCOMPARE(CommonFun::getDiskFreeSpace(QStringLiteral("/no-such-volume/dir/file.txt")),
             quint64(0));
    QCOMPARE(CommonFun::getDiskFreeMB(QStringLiteral("/no-such-volume/dir")), qint64(20000));
}

void TestCommonFunFiles::copyDirectoryOverwrite()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("copy-overwrite"));
    QDir(root).mkpath("src");
    QDir(root).mkpath("dst");
    writeFile(root + "/src/a.txt", "new");
    writeFile(root + "/src/c.txt", "c");
    writeFile(root + "/dst/a.txt", "old");

    // Without overwrite, the existing a.txt makes the whole copy report failure and keeps its old
    // content. Whether c.txt was copied in that run is deliberately not checked.
    QVERIFY(!CommonFun::copyDirectory(QDir(root + "/src"), QDir(root + "/dst"), false));
    QCOMPARE(readFile(root + "/dst/a.txt"), QByteArray("old"));

    QVERIFY(CommonFun::copyDirectory(QDir(root + "/src"), QDir(root + "/dst"), true));
    QCOMPARE(readFile(root + "/dst/a.txt"), QByteArray("new"));
    QCOMPARE(readFile(root + "/dst/c.txt"), QByteArray("c"));
}

void TestCommonFunFiles::copyDirectoryIntoSubFolders()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("copy-sub"));
    QDir(root).mkpath("src/sub/deeper");
    // dst/sub exists but dst/sub/deeper does not, so one copy covers both merging into a folder
    // and creating one.
    QDir(root).mkpath("dst/sub");
    writeFile(root + "/src/sub/b.txt", "new b");
    writeFile(root + "/src/sub/deeper/d.txt", "d");
    writeFile(root + "/dst/sub/b.txt", "old b");

    // Inside sub-folders existing files are always replaced.
    QVERIFY(CommonFun::copyDirectory(QDir(root + "/src"), QDir(root + "/dst"), false));
    QCOMPARE(readFile(root + "/dst/sub/b.txt"), QByteArray("new b"));
    QCOMPARE(readFile(root + "/dst/sub/deeper/d.txt"), QByteArray("d"));
}

void TestCommonFunFiles::copyDirectorySkipsLinkCycles()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("copy-cycle"));
    QDir(root).mkpath("src/sub");
    writeFile(root + "/src/sub/f.txt", "f");
    // The link leads back to src, so following it would descend through sub/loop/sub/loop without
    // end.
    QVERIFY(QFile::link(root + "/src", root + "/src/sub/loop"));
    QVERIFY(QFile::link(root + "/src/sub/f.txt", root + "/src/file-link.txt"));

    // The target folder does not exist yet. Its parent does, which is enough for the copy to
    // create it.
    QVERIFY(CommonFun::copyDirectory(QDir(root + "/src"), QDir(root + "/dst"), false));
    QCOMPARE(readFile(root + "/dst/sub/f.txt"), QByteArray("f"));
    // The link is left out, yet the copy above still counts as successful.
    QVERIFY(!QFileInfo::exists(root + "/dst/sub/loop"));
    // A link to a file is copied as the file's content.
    QCOMPARE(readFile(root + "/dst/file-link.txt"), QByteArray("f"));
}

void TestCommonFunFiles::copyDirectoryNeedsTheTargetParent()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("copy-parent"));
    QDir(root).mkpath("src");
    writeFile(root + "/src/a.txt", "a");
    // Two levels above z are missing. The copy refuses and must not leave a partly created path
    // behind, hence the check for x.
    QVERIFY(!CommonFun::copyDirectory(QDir(root + "/src"), QDir(root + "/x/y/z"), false));
    QVERIFY(!QFileInfo::exists(root + "/x"));
}

void TestCommonFunFiles::monthPictureDir()
{
    // ensureMonthPictureDir takes no arguments: it finds the user folder and the month in this
    // shared object, so both are set before the call.
    UserSettingData *settings = UserSettingData::instance();
    const QString root = TestSupport::makeCaseDir(QStringLiteral("month"));
    settings->strUserDir = root + "/user";
    settings->strCurrentMonth = QStringLiteral("202403");
    // Nothing has created the user folder, so the call has to make the whole path
    // user/picRec/202403. On success the month keeps its value.
    CommonFun::ensureMonthPictureDir();
    QCOMPARE(settings->strCurrentMonth, QStringLiteral("202403"));
    QVERIFY(QFileInfo(root + "/user/picRec/202403").isDir());

    // A user folder that is a file: the month folder cannot be made.
    writeFile(root + "/blocker", "x");
    settings->strUserDir = root + "/blocker";
    CommonFun::ensureMonthPictureDir();
    // Failure shows as an emptied month, not as a stale one that names a folder which does not
    // exist.
    QCOMPARE(settings->strCurrentMonth, QString());
}

void TestCommonFunFiles::ninePatchBorders()
{
    // Nine regions of distinct colours: columns 0-9, 10-18, 19-39 and rows
    // 0-9, 10-18, 19-29.
    const QColor colours[3][3] = { { Qt::red, Qt::green, Qt::blue },
                                   { Qt::cyan, Qt::magenta, Qt::yellow },
                                   { Qt::black, Qt::gray, Qt::darkRed } };
    QImage image(40, 30, QImage::Format_ARGB32);
    // Each pair of neighbours is a half-open range: columns 10 up to but not including 19 form the
    // middle band, 9 pixels wide.
    const int columns[4] = { 0, 10, 19, 40 };
    const int rows[4] = { 0, 10, 19, 30 };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int y = rows[r]; y < rows[r + 1]; ++y)
                for (int x = columns[c]; x < columns[c + 1]; ++x)
                    image.setPixelColor(x, y, colours[r][c]);

    // Only the middle bands may grow. In width 100 - 10 - 21 leaves 69 pixels, columns 10 to 78;
    // in height 50 - 10 - 11 leaves 29, rows 10 to 38. Both were 9 pixels in the source.
    const QImage stretched
        = CommonFun::stretchNinePatch(QSize(100, 50), QPixmap::fromImage(image)).toImage();
    QCOMPARE(stretched.size(), QSize(100, 50));
    // Left and top borders stay 10 wide, right 21 and bottom 11.
    const int targetColumns[4] = { 0, 10, 79, 100 };
    const int targetRows[4] = { 0, 10, 39, 50 };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Sampling the first and last pixel of a band in both directions is enough to catch a
            // border that is off by one, because the neighbouring colour would appear there.
            for (int y : { targetRows[r], targetRows[r + 1] - 1 }) {
                for (int x : { targetColumns[c], targetColumns[c + 1] - 1 }) {
                    // Plain RGB values are compared because equality of QColor also takes the
                    // colour spec into account.
                    QCOMPARE(stretched.pixelColor(x, y).rgb(), colours[r][c].rgb());
                }
            }
        }
    }
}

void TestCommonFunFiles::imageType_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The kinds are 1 for bitmap, 2 for JPEG, 3 for GIF and 4 for PNG. 0 stands for everything
    // else, which includes the Exif JPEG below.
    QTest::addColumn<int>("kind");
    // The length is given because the data contains a zero byte, where the constructor would
    // otherwise stop reading.
    QTest::newRow("bitmap") << QByteArray("\x42\x4D\x36\x00", 4) << 1;
    QTest::newRow("jpeg JFIF") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10", 6) << 2;
    QTest::newRow("jpeg Exif") << QByteArray("\xFF\xD8\xFF\xE1", 4) << 0;
    QTest::newRow("gif") << QByteArray("GIF89a") << 3;
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n") << 4;
    // Three bytes are too few even though they begin like a bitmap; the four bytes of the first
    // row suffice.
    QTest::newRow("short bitmap") << QByteArray("BM\x00", 3) << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("text") << QByteArray("hello") << 0;
}

void TestCommonFunFiles::imageType()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QCOMPARE(CommonFun::getImageType(bytes), kind);
}

void TestCommonFunFiles::imageSuffixes()
{
    QCOMPARE(CommonFun::getImageSuffixes(), QStringList({ "png", "jpg", "jpeg", "bmp", "gif" }));
}

void TestCommonFunFiles::systemFileIcon()
{
    const QString path = TestSupport::makeCaseDir(QStringLiteral("icon")) + "/a.txt";
    writeFile(path, "x");
    for (const bool large : { true, false }) {
        const QPixmap icon = CommonFun::getSystemFileIcon(path, large);
        // A system may have no icon for the file, so a null pixmap is accepted and only the upper
        // bound of a real icon is checked.
        if (!icon.isNull())
            QVERIFY(icon.width() <= (large ? 48 : 16) && icon.height() <= (large ? 48 : 16));
    }
}

void TestCommonFunFiles::gbkRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("chinese") << QStringLiteral("中文");
    QTest::newRow("mixed") << QStringLiteral("张三 abc 123，李四！");
    QTest::newRow("empty") << QString();
    QTest::newRow("rare ideographs") << QStringLiteral("龘鼎");
}

void TestCommonFunFiles::gbkRoundTrips()
{
    QFETCH(QString, text);
    const std::string local = CommonFun::wideToLocal(text.toStdWString());
    // Local means GBK here: the bytes must equal those of Qt's codec, and the way back must
    // restore the text.
    QCOMPARE(QByteArray::fromStdString(local), gbk(text));
    QCOMPARE(QString::fromStdWString(CommonFun::localToWide(local)), text);
}

void TestCommonFunFiles::gbkConversionsEndAtTheFirstUnknownCharacter()
{
    const std::wstring withEmoji = QStringLiteral("ab\U0001F600cd").toStdWString();
    // The emoji has no GBK form. The conversion ends there and drops the cd after it, instead of
    // putting a substitute character in its place.
    QCOMPARE(CommonFun::wideToLocal(withEmoji), std::string("ab"));
    std::wstring withZero = L"ab";
    // The zero is appended on its own because a wide literal assigned to the string would end at
    // it.
    withZero.push_back(L'\0');
    withZero += L"cd";
    QCOMPARE(CommonFun::wideToLocal(withZero), std::string("ab"));

    // A lead byte with a trail byte outside GBK's range.
    QCOMPARE(QString::fromStdWString(CommonFun::localToWide(std::string("ab\x81\x7F"
                                                                        "cd"))),
             QStringLiteral("ab"));
    // The literal is split before cd because a hex escape takes in all hex digits that follow, and
    // c and d are hex digits. The trail byte 0x20 lies below GBK's lowest, 0x40.
    QCOMPARE(QString::fromStdWString(CommonFun::localToWide(std::string("ab\xA1\x20"
                                                                        "cd"))),
             QStringLiteral("ab"));
    // The explicit length of 5 keeps the zero and the cd in the input, so it is the conversion
    // that stops at the zero.
    QCOMPARE(QString::fromStdWString(CommonFun::localToWide(std::string("ab\0cd", 5))),
             QStringLiteral("ab"));
    // A lead byte without its trail byte at the end.
    QCOMPARE(QString::fromStdWString(CommonFun::localToWide(std::string("ab\xD6"))),
             QStringLiteral("ab"));
}

void TestCommonFunFiles::readTextFilesGbk()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("gbk"));
    writeFile(dir + "/one.css", gbk(QStringLiteral("QLabel{font-family:\"微软雅黑\";}\n")));
    writeFile(dir + "/two.css", gbk(QStringLiteral("/* 第二 */\n")));
    QCOMPARE(CommonFun::readTextFilesGbk({ dir + "/one.css", dir + "/two.css" }),
             QStringList({ QStringLiteral("QLabel{font-family:\"微软雅黑\";}\n"),
                           QStringLiteral("/* 第二 */\n") }));
    // One unreadable file voids the whole result: the list then holds a single empty string and
    // none of the texts already read. An empty list, as below, only means that no paths were
    // given.
    QCOMPARE(
        CommonFun::readTextFilesGbk({ dir + "/one.css", dir + "/missing.css", dir + "/two.css" }),
        QStringList { QString() });
    QCOMPARE(CommonFun::readTextFilesGbk({}), QStringList());
}

void TestCommonFunFiles::readXmlRecords()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("xml"));
    writeFile(dir + "/records.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <table>
    <version>3</version>
    <name>codes</name>
    <owner>it</owner>
    <count>2</count>
    <row><code>A1</code><label>甲</label></row>
    <row><code>B2</code><label>乙</label><label>乙二</label></row>
  </table>
  <ignored><x>1</x></ignored>
</root>
)");
    const QList<QMap<QString, QString>> records = CommonFun::readXmlRecords(dir + "/records.xml");
    // The first record holds the four leading fields of the table, and each row adds one more, so
    // two rows make three records. The ignored element beside the table adds nothing.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0),
             (QMap<QString, QString> {
                 { "version", "3" }, { "name", "codes" }, { "owner", "it" }, { "count", "2" } }));
    QCOMPARE(records.at(1), (QMap<QString, QString> { { "code", "A1" }, { "label", "甲" } }));
    // When a row repeats a tag, the later value replaces the earlier one.
    QCOMPARE(records.at(2), (QMap<QString, QString> { { "code", "B2" }, { "label", "乙二" } }));

    // This table has two children, fewer than the four leading fields, and yields no records at
    // all.
    writeFile(dir + "/short.xml", "<root><t><a>1</a><b>2</b></t></root>");
    QCOMPARE(CommonFun::readXmlRecords(dir + "/short.xml"), (QList<QMap<QString, QString>>()));
    writeFile(dir + "/broken.xml", "<root><t>");
    QVERIFY(CommonFun::readXmlRecords(dir + "/broken.xml").isEmpty());
    // Too deep for the DOM parser: refused, not a stack overflow.
    writeFile(dir + "/deep.xml",
              "<root>" + QByteArray("<t>").repeated(60000) + QByteArray("</t>").repeated(60000)
                  + "</root>");
    QVERIFY(CommonFun::readXmlRecords(dir + "/deep.xml").isEmpty());
    QVERIFY(CommonFun::readXmlRecords(dir + "/missing.xml").isEmpty());
}

void TestCommonFunFiles::provinceNames()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("province"));
    // getProvinceNames opens its file relative to the current directory, so the test moves into
    // its case folder and remembers where it was.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir));
    QCOMPARE(CommonFun::getProvinceNames(), QStringList());

    QDir().mkpath(QStringLiteral("Resources/BaseConfig"));
    writeFile(QStringLiteral("Resources/BaseConfig/ProvinceWeath.xml"),
              R"(<?xml version="1.0" encoding="UTF-8"?>
<China>
  <Province Name="广东"><City Name="广州"/><City Name="深圳"/></Province>
  <Province Name="北京"><City Name="北京"/><City/></Province>
</China>
)");
    const QStringList names = CommonFun::getProvinceNames();
    writeFile(QStringLiteral("Resources/BaseConfig/ProvinceWeath.xml"),
              "<China>" + QByteArray("<Province>").repeated(60000)
                  + QByteArray("</Province>").repeated(60000) + "</China>");
    const QStringList deep = CommonFun::getProvinceNames();
    // Both results are collected first and compared only after the move back. A failed comparison
    // would otherwise leave later tests in this folder.
    QDir::setCurrent(previous);
    // The names are those of the cities, in document order across the provinces. A city without a
    // Name attribute still takes a place, as an empty string.
    QCOMPARE(names, QStringList({ "广州", "深圳", "北京", "" }));
    QCOMPARE(deep, QStringList());
}

void TestCommonFunFiles::fitTextToLabel_data()
{
    QTest::addColumn<QString>("text");
    // The width is counted in characters and turned into pixels with the label's own font, so the
    // rows do not depend on which font is installed.
    QTest::addColumn<int>("widthInChars");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<bool>("resized");
    QTest::addColumn<int>("lines");
    QTest::newRow("fits") << "abc" << 20 << 0 << false << 1;
    QTest::newRow("line feeds removed") << "ab\ncd" << 20 << 0 << false << 1;
    // A line must be narrower than the label, not equal to it, so a width of 10 holds 9
    // characters: 30 become 9 + 9 + 9 + 3, four lines. A limit of 0 means no limit.
    QTest::newRow("wraps") << QString(30, 'x') << 10 << 0 << true << 4;
    // Unlimited, 60 characters at 9 to a line would take seven lines; the limit cuts them to two.
    QTest::newRow("cut at the line limit") << QString(60, 'x') << 10 << 2 << true << 2;
}

void TestCommonFunFiles::fitTextToLabel()
{
    QFETCH(QString, text);
    QFETCH(int, widthInChars);
    QFETCH(int, maxLines);
    QFETCH(bool, resized);
    QFETCH(int, lines);
    QLabel label;
    const QFontMetrics metrics(label.font());
    label.resize(metrics.horizontalAdvance(QString(widthInChars, 'x')), 10);
    QString out;
    // The result tells whether the text had to be wrapped and the label's height changed, not
    // whether the call succeeded.
    QCOMPARE(CommonFun::fitTextToLabel(text, &label, &out, maxLines), resized);
    QCOMPARE(out.count('\n') + 1, lines);
    QString plain = text;
    plain.remove('\n');
    if (maxLines != 0 && resized) {
        QVERIFY(out.endsWith(QLatin1String("...")));
    } else {
        QCOMPARE(QString(out).remove('\n'), plain); // nothing lost
    }
    if (resized) {
        // Three pixels are added once for the whole label, not per line: four lines of 15 pixels
        // make 63.
        QCOMPARE(label.height(), metrics.height() * lines + 3);
        const QStringList wrapped = out.split('\n');
        for (const QString &line : wrapped)
            QVERIFY(metrics.horizontalAdvance(line) < label.width());
    }
}

void TestCommonFunFiles::fitTextToLabelTooNarrowEnds()
{
    QLabel label;
    label.resize(2, 10);
    QString out;
    // At 2 pixels not even one character fits. Each line still has to take one, or the wrapping
    // would make no progress and never end.
    QVERIFY(CommonFun::fitTextToLabel(QStringLiteral("中文abc"), &label, &out, 0));
    QCOMPARE(out, QStringLiteral("中\n文\na\nb\nc"));
    QVERIFY(CommonFun::fitTextToLabel(QStringLiteral("abcdef"), &label, &out, 3));
    QCOMPARE(out.count('\n'), 2);
    // A character of two units is one line, never two halves.
    QVERIFY(CommonFun::fitTextToLabel(QStringLiteral("a\U0001F600b"), &label, &out, 0));
    QCOMPARE(out, QStringLiteral("a\n\U0001F600\nb"));
    QVERIFY(CommonFun::fitTextToLabel(QStringLiteral("\U0001F600\U0001F600\U0001F600"), &label,
                                      &out, 2));
    // With a limit of two lines the dots take the place of the second emoji, and no half of a
    // surrogate pair is left in front of them.
    QCOMPARE(out, QStringLiteral("\U0001F600\n..."));
}

void TestCommonFunFiles::fitTextToLabelHtml()
{
    QLabel label;
    const int lineHeight = QFontMetrics(label.font()).height();
    QString out;
    const QString html = QStringLiteral("<p style='margin:6px'>a</p><p>b</p><p>c</p>");
    QVERIFY(CommonFun::fitTextToLabel(html, &label, &out, 0));
    QCOMPARE(out, html);
    // For HTML the height is counted from the paragraphs: three lines, plus the 6 pixel margin
    // above and below the one paragraph that has it. With lines of 15 pixels that is 45 + 12 = 57.
    QCOMPARE(label.height(), 3 * lineHeight + 6 * 2);
    QVERIFY(CommonFun::fitTextToLabel(QStringLiteral("<p>a</p>"), &label, &out, 0));
    // The 3 extra pixels of wrapped plain text are not added for HTML.
    QCOMPARE(label.height(), lineHeight);
}

void TestCommonFunFiles::iniContainsKey()
{
    const QString path = TestSupport::makeCaseDir(QStringLiteral("ini")) + "/newConfig.ini";
    writeFile(path, "[basicSetting]\nautoLogin=1\n[other]\nname=中文\n");
    QVERIFY(CommonFun::iniContainsKey(path, QStringLiteral("basicSetting/autoLogin")));
    // A leading slash makes no difference to the lookup.
    QVERIFY(CommonFun::iniContainsKey(path, QStringLiteral("/basicSetting/autoLogin")));
    QVERIFY(!CommonFun::iniContainsKey(path, QStringLiteral("other/autoLogin")));
    // The key exists only inside a section, so its bare name is not found.
    QVERIFY(!CommonFun::iniContainsKey(path, QStringLiteral("autoLogin")));
    QVERIFY(
        !CommonFun::iniContainsKey(path + ".missing", QStringLiteral("basicSetting/autoLogin")));
    // Asking about a missing file must not create it.
    QVERIFY(!QFileInfo::exists(path + ".missing"));
}

void TestCommonFunFiles::isValidFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");
    QTest::newRow("star in the name") << "C:/dir/na*me.txt" << false;
    QTest::newRow("plain") << "C:/dir/name.txt" << true;
    // Only the part between the last slash and the first dot is examined, so a star in the suffix
    // passes, and so do the characters in the directory row below.
    QTest::newRow("star after the first dot") << "C:/dir/name.t*t" << true;
    QTest::newRow("colon in the name") << "/tmp/a:b" << false;
    QTest::newRow("only the directory has them") << "/t?p/x|y/name" << true;
    QTest::newRow("quote") << "/tmp/say\"hi\".txt" << false;
}

void TestCommonFunFiles::isValidFileName()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);
    QString invalidChars;
    QCOMPARE(CommonFun::isValidFileName(path, invalidChars), valid);
    // The list of forbidden characters is filled in for valid names too, so callers cannot take a
    // non-empty list as a sign of failure.
    QCOMPARE(invalidChars, QStringLiteral("\\,/,:,*,?,\",<,>,|"));
}

void TestCommonFunFiles::clampWindowPosition_data()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");
    // At least 10 pixels of the window stay on the screen: with a width of 300 the leftmost
    // position is 10 - 300 = -290, and with a height of 200 the topmost is -190. On the right and
    // at the bottom the limit is the screen size less 10.
    QTest::newRow("off the left") << QPoint(-500, 20) << QRect(0, 0, 300, 200) << QPoint(-290, 20);
    QTest::newRow("off the top") << QPoint(5, -400) << QRect(0, 0, 300, 200) << QPoint(5, -190);
    QTest::newRow("beyond the right")
        << QPoint(area.width() + 50, 20) << QRect(0, 0, 300, 200) << QPoint(area.width() - 10, 20);
    QTest::newRow("beyond the bottom")
        << QPoint(0, area.height()) << QRect(0, 0, 300, 200) << QPoint(0, area.height() - 10);
    // The window's own position (7, 7) plays no part; only its size counts.
    QTest::newRow("inside") << QPoint(40, 50) << QRect(7, 7, 300, 200) << QPoint(40, 50);
}

void TestCommonFunFiles::clampWindowPosition()
{
    QFETCH(QPoint, position);
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);
    QCOMPARE(CommonFun::clampWindowPosition(position.x(), position.y(), window), expected);
}

void TestCommonFunFiles::topLevelWidget()
{
    // Null is a valid argument and gives null back. The cast gives both sides of the comparison
    // the same type.
    QCOMPARE(CommonFun::getTopLevelWidget(nullptr), static_cast<QWidget *>(nullptr));
    QWidget top;
    // The children belong to top through their parent and are deleted with it, so they need no
    // delete here.
    auto *middle = new QWidget(&top);
    auto *leaf = new QLabel(middle);
    QCOMPARE(CommonFun::getTopLevelWidget(&top), &top);
    QCOMPARE(CommonFun::getTopLevelWidget(leaf), &top);
}

void TestCommonFunFiles::windowOperationsWithoutADisplay()
{
    // Offscreen there is no window system to ask.
    QWidget window;
    window.setWindowTitle(QStringLiteral("offscreen window"));
    window.show();
    // The checks below rest on this: the test has to run on a platform plugin without a window
    // system, such as offscreen.
    QVERIFY(!Platform::hasWindowSystem());
    QCOMPARE(Platform::findWindowByTitle(QStringLiteral("offscreen window")), WId(0));
    QCOMPARE(CommonFun::findProcessMainWindow(QCoreApplication::applicationPid()), WId(0));
    // The window is visible to Qt and has an id, but without a window system to confirm it the
    // answer is no.
    QVERIFY(!CommonFun::isOwnerlessVisibleWindow(window.winId()));
    QVERIFY(!CommonFun::isFullScreenAppInFront());
    QCOMPARE(CommonFun::getIdleSeconds(), 0);
    // Nothing is polled for a window that can never be found.
    CommonFun::centreWindowWhenShown(QStringLiteral("offscreen window"));
    // There is no result to compare; the test only requires that both calls return.
    CommonFun::centerProcessWindow(int(QCoreApplication::applicationPid()));
}

void TestCommonFunFiles::shellOpensThroughTheDesktop()
{
    UrlRecorder recorder;
    // From here on both schemes go to the recorder, so no real program opens during the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("shell"));
    writeFile(dir + "/report 1.txt", "x");

    QVERIFY(Platform::openWithDefaultProgram(dir + "/report 1.txt"));
    QVERIFY(Platform::openWithDefaultProgram(QStringLiteral("https://example.test/a?b=c")));
    // The text is neither a path to a file nor a URL with a scheme, so it is refused and nothing
    // reaches the recorder.
    QVERIFY(!Platform::openWithDefaultProgram(QStringLiteral("no scheme here")));
    // A missing file in an existing folder opens the folder; a missing folder nothing.
    QVERIFY(Platform::showInFileManager(dir + "/missing.txt"));
    QVERIFY(!Platform::showInFileManager(dir + "/nowhere/missing.txt"));
    // The handlers are removed before the comparison, so that even a failure there leaves none
    // pointing at the local recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    // Five calls leave three URLs, because the two refused ones must not open anything.
    QCOMPARE(recorder.urls,
             (QList<QUrl> { QUrl::fromLocalFile(dir + "/report 1.txt"),
                            QUrl(QStringLiteral("https://example.test/a?b=c")),
                            QUrl::fromLocalFile(dir) }));
}

void TestCommonFunFiles::helperProgramsStartByAbsolutePath()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("helper"));
    // The shell repeats the printf format for every argument, so each one ends in a bar and its
    // limits stay visible. The result goes to a file beside the script, since $0 is the path it
    // was started with.
    writeFile(dir + "/helper.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.out\"\n");
    // Without the execute permission the script would be refused, as plain.txt is at the end.
    QVERIFY(QFile::setPermissions(dir + "/helper.sh",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Arguments travel as a list: shell syntax in them stays text.
    qint64 pid = 0;
    QVERIFY(
        Platform::startProgram(dir + "/helper.sh", { "a b", "$(touch pwned)", ";x" }, dir, &pid));
    QVERIFY(pid > 0);
    // The program runs on its own after startProgram returns, so its output is polled for. Until
    // the file appears, readFile answers with its marker.
    QTRY_COMPARE(readFile(dir + "/helper.sh.out"), QByteArray("a b|$(touch pwned)|;x|"));
    // The script's working directory is dir, so a shell that ran the touch would have left the
    // file there.
    QVERIFY(!QFileInfo::exists(dir + "/pwned"));

    // A bare name is refused even though the given working directory contains the script: the path
    // has to be absolute.
    QVERIFY(!Platform::startProgram(QStringLiteral("helper.sh"), {}, dir));
    QVERIFY(!Platform::startProgram(dir + "/missing", {}));
    // A folder is refused too, although its path is absolute and exists.
    QVERIFY(!Platform::startProgram(dir, {}));
    writeFile(dir + "/plain.txt", "not a program");
    QVERIFY(!Platform::startProgram(dir + "/plain.txt", {}));
}

// The labels, pixmaps and widgets need a full QApplication.
TOVANE_TEST_MAIN(TestCommonFunFiles, QApplication)
#include "tst_commonfun_files.moc"
