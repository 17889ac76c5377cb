/*
 * Checks the icon font file against the glyph table that lists its code points. The first slot
 * registers the file with QFontDatabase, and the drawing slot then finds it by family name, so the
 * declared order of the slots matters. Coverage questions go to a QRawFont on the file itself,
 * while appearance is judged from pixels painted into small images.
 */
#include "testmain.h"
#include "testpaths.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>

namespace {

const QString kFontFile
    = TestSupport::resourcesDir() + QStringLiteral("/BaseConfig/tovaneimiconfont.ttf");

// The code points the glyph table lists.
QList<uint> listedCodePoints()
{
    QList<uint> codePoints;
    QFile table(TestPaths::inBuildTree(SOURCE_DIR "/data/iconfont/glyphs.tsv"));
    // An unreadable table gives an empty list, with which the drawing loop would pass without
    // checking anything; the size check in loadsAsItsFamily() catches that.
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return codePoints;
    while (!table.atEnd()) {
        const QByteArray line = table.readLine();
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        // The first tab-separated column is hexadecimal: a line starting with E601 and a tab
        // yields 0xE601.
        codePoints.append(line.split('\t').first().toUInt(nullptr, 16));
    }
    return codePoints;
}

QImage drawGlyph(const QFont &font, uint codePoint, int size)
{
    // Twice the pixel size leaves a margin around the glyph. One byte per pixel is what
    // inkedPixels() relies on.
    QImage image(size * 2, size * 2, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
    return image;
}

int inkedPixels(const QImage &image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            inked += line[x] < 128 ? 1 : 0;
    }
    return inked;
}

} // namespace

class TestIconFont : public QObject
{
    Q_OBJECT

private slots:
    void loadsAsItsFamily();
    void everyListedGlyphIsDrawnAndDistinct();
    void unlistedCodePointsAreAbsent();
};

void TestIconFont::loadsAsItsFamily()
{
    const int id = QFontDatabase::addApplicationFont(kFontFile);
    QVERIFY2(id >= 0, qPrintable(kFontFile));
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{ "tovaneimiconfont" });
    QVERIFY(listedCodePoints().size() > 60);
}

void TestIconFont::everyListedGlyphIsDrawnAndDistinct()
{
    const QRawFont raw(kFontFile, 16);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.familyName(), QStringLiteral("tovaneimiconfont"));
    // This lookup by name needs the registration done in loadsAsItsFamily(); raw reads the file
    // directly.
    QFont font(QStringLiteral("tovaneimiconfont"));
    font.setPixelSize(16);
    QFont large = font;
    large.setPixelSize(48);

    QHash<QByteArray, uint> drawings;
    for (const uint codePoint : listedCodePoints()) {
        const QString name = QStringLiteral("U+%1").arg(codePoint, 4, 16).toUpper();
        QVERIFY2(raw.supportsCharacter(codePoint), qPrintable(name));
        QVERIFY2(inkedPixels(drawGlyph(font, codePoint, 16)) > 4, qPrintable(name));
        const QImage shape = drawGlyph(large, codePoint, 48);
        // The rows carry no padding, as 96 one-byte pixels are a multiple of four, so equal bytes
        // mean equal drawings.
        const QByteArray bits(reinterpret_cast<const char *>(shape.constBits()),
                              int(shape.sizeInBytes()));
        QVERIFY2(!drawings.contains(bits),
                 qPrintable(name + " looks like U+"
                            + QString::number(drawings.value(bits), 16).toUpper()));
        drawings.insert(bits, codePoint);
    }
}

void TestIconFont::unlistedCodePointsAreAbsent()
{
    // QRawFont answers for this file alone, without the fallback fonts a QFont may draw from.
    const QRawFont raw(kFontFile, 16);
    const QList<uint> listed = listedCodePoints();
    for (const uint codePoint : { 0xE600u, 0xE62Eu, 0xF600u, 0xF7FFu, uint('A') }) {
        QVERIFY(!listed.contains(codePoint));
        QVERIFY2(!raw.supportsCharacter(codePoint), qPrintable(QString::number(codePoint, 16)));
    }
}

TOVANE_TEST_MAIN(TestIconFont, QGuiApplication)
#include "tst_iconfont.moc"
