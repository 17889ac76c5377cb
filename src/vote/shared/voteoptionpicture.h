#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;
struct HttpResponseData;

// The pictures of vote options: a per-user cache of 142 x 142 thumbnails
// (DPI-scaled) in the user's "votePic" folder, filled from the object storage.
// The option row, the picture tile and the voters window each keep the three
// members setVoteItemPic, slot_downPicDone and resizePic; they hand the work
// to this one loader with their class name (for the log) and where their
// picture shows.
//
// One download per cache file: a widget asking for a file that is being
// fetched waits for that download and is answered by it.
class VoteOptionPicture
{
public:
    // Where a widget shows its picture, which decides the style sheet.
    enum class Display {
        Label, // a QLabel named "piclbl": every picture stretched over it
        Area, // the tile's 142 x 142 QWidget named "widget"
    };

    struct Target
    {
        const char *ownerClass; // "VoteMsgItemWidget", ... as the log names it
        QWidget *view;
        Display display;
    };

    VoteOptionPicture() = delete;

    // The cache file's name for an option's object id: a1b2 gives
    // a1b2.jpg.256x256.jpg, a1b2.png gives a1b2.png.256x256.png. It is also
    // the object name asked of the service.
    static QString cacheName(const QString &objectId);
    // The absolute cache path: the name made safe for one folder
    // (safeDownloadName), in "<user data>/votePic/".
    static QString cachePath(const QString &objectId);
    static QString cacheFolder();
    static QString placeholderPath();
    // ".gif" and ".GIF" endings only: a mixed-case ending is another picture.
    static bool isGif(const QString &path);
    static QString styleSheet(Display display, const QString &path, bool stretched);

    // setVoteItemPic: shows the cached picture at once, or the placeholder for
    // an empty id; otherwise starts (or joins) the download, whose result
    // reaches `downloaded` while `owner` lives. `picturePath` is the widget's
    // m_strPicPath.
    static void show(QObject *owner, const Target &target, const QString &objectId,
                     QString *picturePath,
                     const std::function<void(const HttpResponseData &)> &downloaded);
    // slot_downPicDone: shows a finished download, cut to the square first.
    static void finish(const Target &target, const HttpResponseData &result, QString *picturePath);
    // resizePic: the file becomes the centred DPI-scaled 142 x 142 square
    // (nothing changes for a file that does not load as a picture, or is
    // that square already).
    static bool resize(const char *ownerClass, const QString &filePath);
};
