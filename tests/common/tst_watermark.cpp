/*
 * Checks the pictures that CommonFun draws: the name watermark, the chat background and the skin
 * background, and the layout that watermark text follows. init() sets up a case folder, the
 * account u1 and a 20 by 20 red skin picture, and empties the background folder. Skin tests choose
 * a skin with useSkin(), ask CommonFun for a picture and compare its size, pixels or file name.
 * The MD5 of a saved picture goes to the user's config through the settings writer, so tests wait
 * for the writer before they read it or rely on a picture being reused.
 */
#include "configsupport/configfixture.h"
#include "core/commonfun.h"
#include "core/watermarklayout.h"
#include "picturesupport/fixturefiles.h"
#include "records/account/loginuserinfo.h"
#include "records/account/sysuidata.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QtMath>

using FixtureFiles::readAll;
using FixtureFiles::solid;

namespace {

QString backgroundFolder()
{
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DataLocation))
               .absoluteFilePath()
        + QStringLiteral("/waterMark/");
}

QSize screenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

// The colour a picture pixel takes under the white veil (alpha 200).
QColor veiled(const QColor &colour)
{
    // 55 is 255 - 200, and + 127 rounds to the nearest. A channel of 0 gives 51127 / 255 = 200 and
    // one of 51 gives 53932 / 255 = 211; 255 stays 255, so red becomes (255, 200, 200).
    auto blend = [](int channel) { return (255 * 200 + channel * 55 + 127) / 255; };
    return QColor(blend(colour.red()), blend(colour.green()), blend(colour.blue()));
}

bool closeTo(const QColor &actual, const QColor &expected)
{
    return qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2
        && qAbs(actual.blue() - expected.blue()) <= 2;
}

const QDateTime kOldStamp(QDate(2020, 1, 2), QTime(3, 4, 5));

// setFileTime() needs an open file, and Append opens it without emptying it, so the bytes and
// their MD5 stay as they were.
bool setOldTimeStamp(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::Append)
        && file.setFileTime(kOldStamp, QFileDevice::FileModificationTime);
}

QColor pixelAt(const QString &path, int x, int y)
{
    return QColor::fromRgb(QImage(path).pixel(x, y));
}

} // namespace

class TestWatermark : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void geometry();
    void watermarkReusedWhileIntact();
    void watermarkNameText();
    void watermarkSaveFails();
    void agentBackground();
    void skinBackground_data();
    void skinBackground();
    void skinBackgroundWrongSizeRedrawn();
    void skinBackgroundNames();
    void skinBackgroundSaveFails();
    void skinBackgroundPixmap();

private:
    QString configIni() const { return m_msgDir + QStringLiteral("/u1/newConfig.ini"); }
    void useSkin(const QString &theme, const QString &colour, const QString &picture,
                 const QString &tile = QString());

    std::unique_ptr<ConfigFixture> m_config;
    // The context is given its address, so a change of userId here is seen by the next call. It
    // has to outlive the context, which cleanup() ends.
    LoginUserInfo m_account;
    QString m_dir;
    QString m_msgDir;
    QString m_picture;
};

void TestWatermark::init()
{
    m_dir = TestSupport::makeCaseDir(QStringLiteral("watermark"));
    m_msgDir = m_dir + QStringLiteral("/msg");
    QDir().mkpath(m_msgDir + QStringLiteral("/u1"));
    UserSettingData::instance()->strMsgFilePath = m_msgDir;
    m_config = std::make_unique<ConfigFixture>();
    m_account.userId = QStringLiteral("u1");
    m_config->context().setLoginUserInfo(&m_account);
    // This folder does not change with the case folder, and tests share file names in it. A
    // leftover "u1_ThemeBlue0.png" could be reused as it is, or block saving where
    // skinBackgroundSaveFails() made a folder of that name.
    QDir(backgroundFolder()).removeRecursively();
    m_picture = m_dir + QStringLiteral("/skin.png");
    QVERIFY(solid(QSize(20, 20), Qt::red).save(m_picture));
}

void TestWatermark::cleanup()
{
    m_config.reset();
}

void TestWatermark::useSkin(const QString &theme, const QString &colour, const QString &picture,
                            const QString &tile)
{
    SysUIData skin;
    skin.themeName = theme;
    skin.color8 = colour;
    skin.skinText22 = picture;
    skin.skinText23 = tile;
    m_config->context().setCurrentSkin(skin);
}

void TestWatermark::geometry()
{
    // The widths are 40 for the product text and 70 for the name, with a height of 19, as the
    // positions below show: the product follows the name at 70 + 100 = 170.
    const WatermarkLayout layout = WatermarkLayout::compute(QSize(1920, 1040), 40, 70, 19);
    // Fits a slope of about 16 degrees: 1920 / cos is 1997, and 1040 + 1920 * tan is 1040 + 550 =
    // 1590.
    QCOMPARE(layout.canvasSize, QSize(1997, 1590));
    QCOMPARE(layout.cut.topLeft(), QPoint(122, 550));
    // Cut to the canvas: 1997 - 122 by 1590 - 550.
    QCOMPARE(layout.cut.size(), QSize(1875, 1040));

    // 1590 / (19 + 50) rows of 1997 / (40 + 70 + 110) columns, two texts each.
    QCOMPARE(layout.items.size(), 23 * 9 * 2);
    // The angle uses 3.14 for pi, and int() cuts off the fraction: 1590 * tanA is 455.7 and gives
    // 455.
    const double tanA = std::tan(16 * 3.14 / 180);
    const int firstY = int(1590 * tanA);
    // Even rows: the name first, then the product 100 pixels after it.
    QCOMPARE(layout.items.at(0).productText, false);
    QCOMPARE(layout.items.at(0).baseline, QPoint(0, firstY));
    QCOMPARE(layout.items.at(1).productText, true);
    QCOMPARE(layout.items.at(1).baseline, QPoint(170, firstY));
    // The next column is 40 + 70 + 200 further.
    QCOMPARE(layout.items.at(2).baseline, QPoint(310, firstY));
    // Odd rows: shifted by 60 and by the slope, product first.
    const WatermarkLayout::Item odd = layout.items.at(18);
    // Item 18 opens the second row, as a row has 9 columns of two texts. 69 * tanA is 19.8, so x
    // is 60 - 19.8, cut to 40, and y is 455.7 + 69, cut to 524.
    QCOMPARE(odd.productText, true);
    QCOMPARE(odd.baseline, QPoint(int(60 - 69 * tanA), int(1590 * tanA + 69)));
    QCOMPARE(layout.items.at(19).baseline.x(), int(60 + 40 + 100 - 69 * tanA));

    // Nothing to lay out on no screen; no division by zero on empty texts.
    QVERIFY(WatermarkLayout::compute(QSize(), 10, 10, 10).items.isEmpty());
    // With empty texts, the fixed gaps of 110 and 50 are what is left to divide by.
    QVERIFY(!WatermarkLayout::compute(QSize(300, 200), 0, 0, 0).items.isEmpty());
}

void TestWatermark::watermarkReusedWhileIntact()
{
    const QString path = m_dir + QStringLiteral("/wm.png");
    QVERIFY(
        CommonFun::createWatermarkImage(path, QStringLiteral("zhang3"), QStringLiteral("张三")));
    const QImage image(path);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const WatermarkLayout layout = WatermarkLayout::compute(available.size(), 1, 1, 1);
    QCOMPARE(image.size(), layout.cut.size());
    // Faint text on a transparent picture.
    bool someInk = false;
    for (int y = 0; y < image.height() && !someInk; ++y)
        for (int x = 0; x < image.width() && !someInk; ++x)
            someInk = qAlpha(image.pixel(x, y)) > 0;
    QVERIFY(someInk);
    QCOMPARE(qAlpha(image.pixel(0, 0)) <= 10, true);

    m_config->waitForWriter();
    const QByteArray bytes = readAll(path);
    QCOMPARE(IniText::storedText(configIni(), QStringLiteral("watermark"),
                                 QStringLiteral("MD5_00000005")),
             CommonFun::fileMd5(path));

    // Intact: neither drawn nor written again.
    QVERIFY(setOldTimeStamp(path));
    // The bytes alone prove nothing, since a redraw gives the same ones, as the end of this test
    // shows. The old time stamp would be lost if the file were written again.
    QVERIFY(
        CommonFun::createWatermarkImage(path, QStringLiteral("zhang3"), QStringLiteral("张三")));
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), kOldStamp);

    // One byte changed: drawn again, as it was.
    QByteArray damaged = bytes;
    // XOR with a value other than 0 is sure to change the byte. The length stays, so the damage
    // shows in the MD5 and not in the file size.
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x5a);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();
    QVERIFY(
        CommonFun::createWatermarkImage(path, QStringLiteral("zhang3"), QStringLiteral("张三")));
    QCOMPARE(readAll(path), bytes);
}

// The name text is the name, followed by the account in parentheses when
// there is one.
void TestWatermark::watermarkNameText()
{
    const QString plain = m_dir + QStringLiteral("/plain.png");
    const QString withAccount = m_dir + QStringLiteral("/account.png");
    const QString spelledOut = m_dir + QStringLiteral("/spelled.png");
    QVERIFY(CommonFun::createWatermarkImage(plain, QString(), QStringLiteral("Bob")));
    QVERIFY(CommonFun::createWatermarkImage(withAccount, QStringLiteral("bob7"),
                                            QStringLiteral("Bob")));
    QVERIFY(CommonFun::createWatermarkImage(spelledOut, QString(), QStringLiteral("Bob(bob7)")));
    // Compared as pixels: the name Bob with the account bob7 has to look the same as the name
    // "Bob(bob7)" without an account. The plain picture has to differ, or the first check could
    // pass with no text drawn at all.
    QCOMPARE(QImage(withAccount), QImage(spelledOut));
    QVERIFY(QImage(plain) != QImage(withAccount));
}

void TestWatermark::watermarkSaveFails()
{
    // A folder where the picture belongs: nothing can be saved there.
    const QString path = m_dir + QStringLiteral("/blocked.png");
    QVERIFY(QDir().mkpath(path));
    QVERIFY(!CommonFun::createWatermarkImage(path, QString(), QStringLiteral("Bob")));
    // Waits first, so that an MD5 queued all the same would be in the file by now. A failed save
    // has to leave none behind.
    m_config->waitForWriter();
    QCOMPARE(IniText::storedText(configIni(), QStringLiteral("watermark"),
                                 QStringLiteral("MD5_00000005")),
             QString());
}

void TestWatermark::agentBackground()
{
    const QString expected = backgroundFolder() + QStringLiteral("u1_Agent.png");
    // The last argument asks for the agent's background, which needs no skin: useSkin() is not
    // called in this test.
    QCOMPARE(CommonFun::getChatBackgroundImage(QString(), QString(), true), expected);
    QImage image(expected);
    QCOMPARE(image.size(), screenSize());
    QCOMPARE(QColor::fromRgb(image.pixel(10, 10)), QColor(QStringLiteral("#f9f9f9")));

    // A picture of another size is drawn again.
    QVERIFY(solid(QSize(10, 10), Qt::black).save(expected));
    QCOMPARE(CommonFun::getChatBackgroundImage(QString(), QString(), true), expected);
    QCOMPARE(QImage(expected).size(), screenSize());
}

void TestWatermark::skinBackground_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QString>("fileKey");
    QTest::addColumn<QColor>("atPicture"); // at (5, 5), inside the picture
    QTest::addColumn<QColor>("beside"); // at (100, 100), beside it

    const QColor blue(0x33, 0x66, 0x99);
    QTest::newRow("ordinary skin")
        << "ThemeBlue"
        << "#336699" << true << "ThemeBlue" << veiled(Qt::red) << veiled(blue);
    QTest::newRow("Anniversary: neither drawn nor veiled")
        << "Anniversary"
        << "#336699" << true << "Anniversary" << blue << blue;
    // The colour joins the file key without its "#", so skins of this theme in different colours
    // get separate files.
    QTest::newRow("NewYear with a colour: drawn and veiled")
        << "NewYear"
        << "#c81e1e" << true << "NewYearc81e1e" << veiled(Qt::red)
        << veiled(QColor(0xc8, 0x1e, 0x1e));
    // Without a picture the skin's colour is not used either; the background is #f7f7f7.
    QTest::newRow("no picture") << "ThemeBlue"
                                << "#336699" << false << "ThemeBlue"
                                << QColor(QStringLiteral("#f7f7f7"))
                                << QColor(QStringLiteral("#f7f7f7"));
}

void TestWatermark::skinBackground()
{
    QFETCH(QString, theme);
    QFETCH(QString, colour);
    QFETCH(bool, withPicture);
    QFETCH(QString, fileKey);
    QFETCH(QColor, atPicture);
    QFETCH(QColor, beside);

    useSkin(theme, colour, withPicture ? m_picture : QString());
    const QString path = CommonFun::getChatBackgroundImage(QString(), QString(), false);
    // The file name has the user, the key and a 0, as in "u1_NewYearc81e1e0.png"; the MD5 is
    // stored under the key alone, as "MD5_NewYearc81e1e".
    QCOMPARE(path, backgroundFolder() + QStringLiteral("u1_") + fileKey + QStringLiteral("0.png"));
    QCOMPARE(QImage(path).size(), screenSize());
    QVERIFY2(closeTo(pixelAt(path, 5, 5), atPicture), qPrintable(pixelAt(path, 5, 5).name()));
    QVERIFY2(closeTo(pixelAt(path, 100, 100), beside), qPrintable(pixelAt(path, 100, 100).name()));
    m_config->waitForWriter();
    QCOMPARE(IniText::storedText(configIni(), QStringLiteral("watermark"),
                                 QStringLiteral("MD5_") + fileKey),
             CommonFun::fileMd5(path));
}

// A stored picture of another size is drawn again, though its MD5 matches.
void TestWatermark::skinBackgroundWrongSizeRedrawn()
{
    useSkin(QStringLiteral("ThemeBlue"), QStringLiteral("#336699"), m_picture);
    const QString path = CommonFun::getChatBackgroundImage(QString(), QString(), false);
    QVERIFY(solid(QSize(10, 10), Qt::black).save(path));
    // Stores the MD5 of the black picture, so that the MD5 matches and the size is the one reason
    // left to draw again.
    CommonFun::setConfigValue(configIni(), QStringLiteral("/watermark/MD5_ThemeBlue"),
                              CommonFun::fileMd5(path), 1);
    m_config->waitForWriter();
    QCOMPARE(CommonFun::getChatBackgroundImage(QString(), QString(), false), path);
    QCOMPARE(QImage(path).size(), screenSize());

    // Right size and matching MD5: kept as it is.
    m_config->waitForWriter();
    // The wait above lets the MD5 of the redrawn picture reach the config. With the black
    // picture's value still there, the next call would draw once more.
    const QByteArray bytes = readAll(path);
    QVERIFY(setOldTimeStamp(path));
    QCOMPARE(CommonFun::getChatBackgroundImage(QString(), QString(), false), path);
    QCOMPARE(QFileInfo(path).lastModified(), kOldStamp);
    QCOMPARE(readAll(path), bytes);
}

void TestWatermark::skinBackgroundNames()
{
    useSkin(QStringLiteral("ThemeBlue"), QStringLiteral("#336699"), m_picture);
    // Both texts are needed for the "waterMark" ending: "a" with an empty second text gets the
    // plain file name.
    QCOMPARE(CommonFun::getChatBackgroundImage(QStringLiteral("a"), QStringLiteral("b"), false),
             backgroundFolder() + QStringLiteral("u1_ThemeBlue0waterMark.png"));
    QCOMPARE(CommonFun::getChatBackgroundImage(QStringLiteral("a"), QString(), false),
             backgroundFolder() + QStringLiteral("u1_ThemeBlue0.png"));

    // Names from outside stay inside "waterMark".
    m_account.userId = QStringLiteral("../../evil/u");
    useSkin(QStringLiteral("../x"), QStringLiteral("#336699"), m_picture);
    const QString path = CommonFun::getChatBackgroundImage(QString(), QString(), false);
    QCOMPARE(QFileInfo(path).absolutePath() + QLatin1Char('/'), backgroundFolder());
    QVERIFY(QFileInfo(path).isFile());
    // A folder name that starts with dots is hidden on Unix, so hidden folders are listed too.
    QCOMPARE(QDir(backgroundFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    m_account.userId = QStringLiteral("u1");
}

// The path comes back even when the picture could not be saved; the caller
// finds no file.
void TestWatermark::skinBackgroundSaveFails()
{
    useSkin(QStringLiteral("ThemeBlue"), QStringLiteral("#336699"), m_picture);
    const QString blocked = backgroundFolder() + QStringLiteral("u1_ThemeBlue0.png");
    QVERIFY(QDir().mkpath(blocked));
    QCOMPARE(CommonFun::getChatBackgroundImage(QString(), QString(), false), blocked);
    QVERIFY(!QFileInfo(blocked).isFile());
}

void TestWatermark::skinBackgroundPixmap()
{
    QImage tile(4, 30, QImage::Format_ARGB32);
    tile.fill(Qt::green);
    // The temporary painter ends with this statement, so the tile is finished before it is saved.
    // Columns 0 and 1 are blue, 2 and 3 green.
    QPainter(&tile).fillRect(0, 0, 2, 30, Qt::blue);
    const QString tilePath = m_dir + QStringLiteral("/tile.png");
    QVERIFY(tile.save(tilePath));
    useSkin(QStringLiteral("ThemeBlue"), QStringLiteral("#336699"), m_picture, tilePath);

    const QImage image = CommonFun::createSkinBackgroundPixmap().toImage();
    QCOMPARE(image.size(), screenSize());
    QCOMPARE(QColor::fromRgb(image.pixel(5, 5)), QColor(Qt::red)); // the picture on top
    QCOMPARE(QColor::fromRgb(image.pixel(100, 5)), QColor(Qt::blue)); // the tile, repeated
    // 102 % 4 is 2, a green column, where 100 % 4 is 0, a blue one. Row 29 is the last of the
    // tile's 30 rows.
    QCOMPARE(QColor::fromRgb(image.pixel(102, 29)), QColor(Qt::green));
    QCOMPARE(QColor::fromRgb(image.pixel(100, 30)), QColor(0x33, 0x66, 0x99)); // below the band

    useSkin(QStringLiteral("ThemeBlue"), QStringLiteral("#336699"), QString());
    QCOMPARE(QColor::fromRgb(CommonFun::createSkinBackgroundPixmap().toImage().pixel(5, 5)),
             QColor(0x33, 0x66, 0x99));
}

// Screens and pixmaps need a QGuiApplication.
TOVANE_TEST_MAIN(TestWatermark, QGuiApplication)

#include "tst_watermark.moc"
