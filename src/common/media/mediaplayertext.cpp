/*
 * Turns player values into text and arguments, and reads picture sizes back out of output lines.
 * It works on its parameters alone and keeps no state, so calls may come in any order. The helpers
 * at the top accept ASCII digits only and pad times to two places.
 */
#include "media/mediaplayertext.h"

#include <cmath>

namespace {

QString twoDigits(qint64 value)
{
    if (value < 1)
        return QStringLiteral("00");
    if (value < 10)
        return QLatin1Char('0') + QString::number(value);
    return QString::number(value);
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit() would also accept the decimal digits of other scripts, which are not wanted
    // in a picture size.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isDecimalNumber(const QString &text)
{
    // Without this test an empty text would pass, since the loop below would find nothing to
    // reject.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

} // namespace

QString MediaPlayerText::timeText(double milliseconds)
{
    if (!std::isfinite(milliseconds))
        return QStringLiteral("00:00");
    // 61500 ms gives 1 whole minute; the remainder 1500 ms gives 1 second, so the text is "01:01".
    // For -61500 both parts are -1, which twoDigits turns into "00".
    const qint64 minutes = qint64(std::trunc(milliseconds / 60000.0));
    const qint64 seconds = (qint64(milliseconds) % 60000) / 1000;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}

float MediaPlayerText::usableLengthMs(double milliseconds)
{
    constexpr double kDayMs = 24.0 * 60 * 60 * 1000;
    // Exactly 86400000 ms still counts as a length; one millisecond more gives 0.
    return std::isfinite(milliseconds) && milliseconds > 0 && milliseconds <= kDayMs
        ? float(milliseconds)
        : 0.f;
}

QString MediaPlayerText::positionText(double positionMs, double lengthMs)
{
    return timeText(positionMs) + QLatin1Char('/') + timeText(lengthMs);
}

QStringList MediaPlayerText::rotationArguments(int quarterTurns)
{
    // Widening to 64 bits keeps the product from overflowing. C++ remainders keep the sign, hence
    // the added 360: -1 turn gives -90, then 270, while 5 turns give 450, then 90.
    const int angle = ((qint64(quarterTurns) * 90) % 360 + 360) % 360;
    switch (angle) {
    case 90:
        return { QStringLiteral("-vf"), QStringLiteral("rotate=1") };
    case 180:
        return { QStringLiteral("-vf"), QStringLiteral("mirror"), QStringLiteral("-flip") };
    case 270:
        return { QStringLiteral("-vf"), QStringLiteral("rotate=0"), QStringLiteral("-flip") };
    default:
        return {};
    }
}

QStringList MediaPlayerText::playerArguments(const QString &filePath, qint64 windowId,
                                             int quarterTurns, bool noSound,
                                             const QString &audioDriver, const QString &videoDriver)
{
    QStringList arguments
        = { QStringLiteral("-slave"), QStringLiteral("-quiet"), QStringLiteral("-idle") };
    // Audio ignores noSound and quarterTurns; they take effect only in the video branch.
    if (windowId == 0) {
        arguments << QStringLiteral("-ao") << audioDriver;
    } else {
        arguments << QStringLiteral("-vo") << videoDriver << QStringLiteral("-nokeepaspect")
                  << QStringLiteral("-zoom");
        if (noSound)
            arguments << QStringLiteral("-nosound");
        arguments << QStringLiteral("-wid") << QString::number(windowId);
        arguments << rotationArguments(quarterTurns);
    }
    arguments << QStringLiteral("--") << filePath;
    return arguments;
}

bool MediaPlayerText::sizeFromLine(const QString &line, QString *width, QString *height)
{
    const int p = line.indexOf(QLatin1Char('x'));
    // The bounds come first so that both neighbours of the "x" exist when they are read. At least
    // two characters must follow it: "320x24" passes, "320x2" does not.
    if (p < 1 || p >= line.size() - 2 || !isAsciiDigit(line.at(p - 1))
        || !isAsciiDigit(line.at(p + 1)))
        return false;
    const QString before = line.left(p);
    // With no blank before the size, lastIndexOf gives -1 and the word starts at index 0. In "VO:
    // [null] 320x240 => ..." the last blank is at 10, so the width is "320".
    const QString widthText = before.mid(before.lastIndexOf(QLatin1Char(' ')) + 1);
    const QString after = line.mid(p + 1);
    const int blank = after.indexOf(QLatin1Char(' '));
    const QString heightText = blank < 0 ? after : after.left(blank);
    // Library lines carry pointer addresses ("[h264 @ 0x7f...]"): no size.
    if (!isDecimalNumber(widthText) || !isDecimalNumber(heightText))
        return false;
    *width = widthText;
    *height = heightText;
    // The outputs are written only on success; after false the caller's strings are as they were.
    return true;
}
