// The chat views' pictures: the diagonal watermark, the chat backgrounds of
// the skins and of the agent view, and the whole-screen skin background.
// The stored pictures are reused while their MD5 in the user's
// "newConfig.ini" matches.
#include "core/commonfun.h"

#include "core/safebasename.h"
#include "core/watermarklayout.h"
#include "records/account/sysuidata.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>

namespace {

// A fixed key, so watermark pictures at different paths share one entry, while the chat
// backgrounds build their keys from the theme.
const QLatin1String kWatermarkMd5Key("/watermark/MD5_00000005");

// The user's "newConfig.ini", or an empty text without a logged-in user.
QString userConfigIniPath()
{
    const QString userId = safeBaseName(CommonFun::getCurrentUserId());
    if (userId.isEmpty())
        return QString();
    return QFileInfo(UserSettingData::instance()->strMsgFilePath).absoluteFilePath()
        + QLatin1Char('/') + userId + QLatin1String("/newConfig.ini");
}

// True when the file exists and its MD5 is the one stored under the key.
bool storedPictureIntact(const QString &filePath, const QString &configPath, const QString &key)
{
    // A missing entry reads as an empty text and counts as not intact. Without the empty test it
    // would match whenever fileMd5 gave an empty text too.
    const QString stored = CommonFun::readConfigValue(configPath, key, QString()).toString();
    return !stored.isEmpty() && stored == CommonFun::fileMd5(filePath);
}

// Call this only after the picture is saved, because the hash is taken from the file on disk.
// Without a logged-in user nothing is stored.
void queuePictureMd5(const QString &filePath, const QString &configPath, const QString &key)
{
    if (!configPath.isEmpty())
        CommonFun::setConfigValue(configPath, key, CommonFun::fileMd5(filePath), 1);
}

QScreen *screenUnderCursor()
{
    // screenAt gives null when the cursor is on no screen, so the primary screen stands in; that
    // too is null when no screen is connected, and callers must allow for it.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

QSize screenUnderCursorSize()
{
    const QScreen *screen = screenUnderCursor();
    return screen ? screen->geometry().size() : QSize();
}

// The theme's key: a New Year skin is told apart by its background colour.
QString backgroundThemeKey(const SysUIData &skin)
{
    QString key = skin.themeName;
    if (key == QLatin1String("NewYear")) {
        // A "NewYear" skin with colour "#c81e1e" gives "NewYearc81e1e". The key becomes part of a
        // file name and of a settings key, so each colour gets its own picture.
        key += skin.color8;
        key.remove(QLatin1Char('#'));
    }
    return key;
}

} // namespace

bool CommonFun::createWatermarkImage(const QString &filePath, const QString &account,
                                     const QString &name)
{
    const QString path = QFileInfo(filePath).absoluteFilePath();
    const QString configPath = userConfigIniPath();
    // An intact picture is kept whatever account and name are passed, so new texts show only once
    // the file or its stored MD5 is gone. One that fails the check is removed before drawing, so
    // it does not survive a later failure.
    if (QFileInfo::exists(path)) {
        if (storedPictureIntact(path, configPath, kWatermarkMd5Key))
            return true;
        QFile::remove(path);
    }

    const QString productText = QCoreApplication::translate("QObject", "lumex");
    QString nameText = name;
    if (!account.isEmpty())
        nameText += QLatin1Char('(') + account + QLatin1Char(')');

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    // Measured with the same font the painter uses below; if the two differed, the spacing
    // computed by the layout would not fit the drawn texts.
    const QFontMetrics metrics(font);
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QSize available = primary ? primary->availableGeometry().size() : QSize();
    const WatermarkLayout layout
        = WatermarkLayout::compute(available, metrics.horizontalAdvance(productText),
                                   metrics.horizontalAdvance(nameText), metrics.height());
    if (layout.cut.isEmpty())
        return false;

    QPixmap canvas(layout.canvasSize);
    // A new pixmap has undefined content, so it must be cleared before the texts are drawn.
    canvas.fill(Qt::transparent);
    {
        // The block ends the painter before the canvas is copied.
        QPainter painter(&canvas);
        painter.setFont(font);
        // Alpha 10 of 255 is about 4 percent black, which leaves the text barely visible.
        painter.setPen(QColor(0, 0, 0, 10));
        // A negative angle turns counterclockwise, so the lines rise to the right. The item
        // baselines are positions in this turned system, while the cut below is taken from the
        // upright canvas.
        painter.rotate(-16);
        for (const WatermarkLayout::Item &item : layout.items)
            painter.drawText(item.baseline, item.productText ? productText : nameText);
        painter.resetTransform();
    }
    if (!canvas.copy(layout.cut).save(path, "PNG"))
        return false;
    queuePictureMd5(path, configPath, kWatermarkMd5Key);
    return true;
}

QString CommonFun::getChatBackgroundImage(const QString &firstText, const QString &secondText,
                                          bool agent)
{
    const QString folder = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DataLocation))
                               .absoluteFilePath()
        + QLatin1String("/waterMark/");
    // Saving does not create folders, so this has to come before any of the saves below.
    QDir().mkpath(folder);
    const QString userId = safeBaseName(getCurrentUserId());
    QScreen *screen = screenUnderCursor();
    const QSize screenSize = screenUnderCursorSize();

    if (agent) {
        const QString path = folder + userId + QLatin1String("_Agent.png");
        if (QFileInfo::exists(path)) {
            const QPixmap stored(path);
            // The agent picture is a plain colour and is checked by size alone, without an MD5.
            // There is one file per user, so moving to a screen of another size redraws it.
            if (!stored.isNull() && stored.size() == screenSize)
                return path;
            QFile::remove(path);
        }
        QPixmap picture(screenSize);
        picture.fill(QColor(QStringLiteral("#f9f9f9")));
        picture.save(path, "PNG");
        return path;
    }

    const SysUIData skin = getCurrentSkin();
    const QString themeKey = backgroundThemeKey(skin);
    const QString fileKey = safeBaseName(themeKey);
    const int screenNumber = QGuiApplication::screens().indexOf(screen);
    const bool watermarked = !firstText.isEmpty() && !secondText.isEmpty();
    // Screen number and watermark state are part of the name, so these variants do not overwrite
    // each other. A screen that is not found has index -1 and is counted as 0.
    const QString path = folder + userId + QLatin1Char('_') + fileKey
        + QString::number(qMax(0, screenNumber))
        + QLatin1String(watermarked ? "waterMark.png" : ".png");
    const QString md5Key = QLatin1String("/watermark/MD5_") + fileKey;
    const QString configPath = userConfigIniPath();

    if (QFileInfo::exists(path)) {
        // Both checks are needed: a changed resolution leaves the file and its MD5 matching, and
        // only the size shows that the picture no longer fits.
        if (storedPictureIntact(path, configPath, md5Key)) {
            const QPixmap stored(path);
            if (stored.size() == screenSize)
                return path;
        }
        QFile::remove(path);
    }

    QPixmap picture(screenSize);
    picture.fill(QColor(skin.color8));
    const QString picturePath = skin.skinText22;
    {
        QPainter painter(&picture);
        if (picturePath.isEmpty()) {
            painter.fillRect(picture.rect(), QColor(QStringLiteral("#f7f7f7")));
        } else {
            if (themeKey != QLatin1String("NewYear") && themeKey != QLatin1String("Anniversary"))
                painter.drawPixmap(0, 0, QPixmap(picturePath));
            // White at alpha 200 of 255 pales what lies below, so a black pixel becomes grey 200.
            // "Anniversary" with a picture path gets neither picture nor wash and stays in the
            // plain skin colour.
            if (themeKey != QLatin1String("Anniversary"))
                painter.fillRect(picture.rect(), QColor(255, 255, 255, 200));
        }
    }
    // The MD5 is stored only for a picture that was really written, but the path is returned
    // either way, so a caller can't tell from it that saving failed.
    if (picture.save(path, "PNG"))
        queuePictureMd5(path, configPath, md5Key);
    return path;
}

QPixmap CommonFun::createSkinBackgroundPixmap()
{
    const SysUIData skin = getCurrentSkin();
    QPixmap pixmap(screenUnderCursorSize());
    pixmap.fill(QColor(skin.color8));
    QPainter painter(&pixmap);
    const QPixmap tile(skin.skinText23);
    // The brush repeats the tile across the full width in a strip one tile high along the top
    // edge. A picture that fails to load is null and is skipped.
    if (!skin.skinText23.isEmpty() && !tile.isNull())
        painter.fillRect(QRect(0, 0, pixmap.width(), tile.height()), QBrush(tile));
    const QPixmap background(skin.skinText22);
    // Drawn last and unscaled from the top left corner, so it covers the strip where they overlap,
    // and the skin colour shows wherever neither reaches.
    if (!skin.skinText22.isEmpty() && !background.isNull())
        painter.drawPixmap(0, 0, background);
    return pixmap;
}
