#pragma once

#include <QString>
#include <QStringList>

// The texts of the media player: its command line, the times it shows and
// the picture-size lines of the player program's output.
class MediaPlayerText
{
public:
    // "mm:ss" of a millisecond count: whole minutes (three digits from 100
    // minutes on), seconds of the truncated count; 0 and negative give "00:00".
    static QString timeText(double milliseconds);
    // A media length in milliseconds the finish timer can run for: finite,
    // above 0 and at most a day. Anything else the player (or a caller) may
    // give ("nan", "1e30", "-3", "0") is no known length: 0.
    static float usableLengthMs(double milliseconds);
    // The position's time text, "/", the length's time text.
    static QString positionText(double positionMs, double lengthMs);

    // The picture rotation for quarter turns clockwise: 90 degrees "-vf"
    // "rotate=1", 180 "-vf" "mirror" "-flip", 270 "-vf" "rotate=0" "-flip",
    // any other angle (after wrapping into 0..359) none.
    static QStringList rotationArguments(int quarterTurns);
    // The whole command line after the program: slave mode, then audio
    // (windowId 0) or video into the native window, then "--" and the file
    // path, so a path that starts with "-" is never read as an option.
    static QStringList playerArguments(const QString &filePath, qint64 windowId, int quarterTurns,
                                       bool noSound, const QString &audioDriver,
                                       const QString &videoDriver);

    // A picture-size line: its first "x" stands after its first character
    // and before its last two, between two digits, and the words around it
    // are decimal numbers ("VO: [null] 320x240 => ..." gives 320 and 240).
    static bool sizeFromLine(const QString &line, QString *width, QString *height);
};
