// The product's title and version, the icon font and its glyph pictures, and
// the interface language of a locale.
#include "core/commonfun.h"

#include "core/appcontext.h"
#include "log/clogmanger.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPixmap>

namespace {

// Reads the product title from the environment's Version.ini, draws icon-font glyphs into pixmaps
// and maps a locale to one of two Chinese interface languages. iconFontPixmap takes its font from
// getIconFont, which prefers the application context's font and otherwise uses one shared font,
// loaded once under a mutex.
const QLatin1String kIconFontFile("Resources/BaseConfig/tovaneimiconfont.ttf");

// The icon font of this process: registered on first use, kept until exit.
QFont sharedIconFont()
{
    static QMutex mutex;
    static bool registered = false;
    static QFont font;
    QMutexLocker locker(&mutex);
    if (!registered) {
        // Set before the load is tried, so a failure is logged once and the fallback font stays
        // for the rest of the process.
        registered = true;
        const int id = QFontDatabase::addApplicationFont(QString(kIconFontFile));
        const QStringList families
            = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            // Glyph pictures then show the application font's characters.
            IMLOG_WARN << QStringLiteral("icon font not usable: ") + QString(kIconFontFile);
            font = QGuiApplication::font();
        } else {
            font = QFont(families.first());
        }
    }
    // Still under the lock, since this changes the shared font; callers get a copy they can resize
    // freely.
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

QString CommonFun::getClientVersion()
{
    return getClientVersionString();
}

QString CommonFun::getProductTitle()
{
    const QString title
        = readConfigValue(getVersionIniPath(), QStringLiteral("/ThisVersion/title"), QString())
              .toString();
    // A missing entry and an empty one both end in the translated name.
    return title.isEmpty() ? QCoreApplication::translate("QObject", "lumexShowName") : title;
}

QFont CommonFun::getIconFont()
{
    if (const AppContext *context = getAppContext()) {
        if (const QFont *font = context->getIconFont())
            return *font;
    }
    return sharedIconFont();
}

QPixmap CommonFun::iconFontPixmap(const QString &glyph, const QColor &colour, const QSize &size,
                                  int pixelSize)
{
    if (size.isEmpty())
        return QPixmap();
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and DestinationOver below paints only behind what is
    // already there, so the glyph shows only on a cleared image.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is converted.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.setPen(colour);
        QFont font = getIconFont();
        // QFont needs a pixel size above 0, hence the floor of 1. Only the glyph is scaled by DPI;
        // the picture keeps the size passed in.
        font.setPixelSize(qMax(1, scaleByDpi(pixelSize)));
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, glyph);
    }
    return QPixmap::fromImage(image);
}

QString CommonFun::languageForLocale(QLocale::Language language, QLocale::Country country)
{
    if (language == QLocale::Chinese
        && (country == QLocale::HongKong || country == QLocale::Taiwan))
        return QStringLiteral("zh_TW");
    // Everything else lands here, so English in Taiwan and Chinese in Singapore both give zh_CN.
    return QStringLiteral("zh_CN");
}
