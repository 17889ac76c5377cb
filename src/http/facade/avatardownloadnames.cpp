/*
 * Derives the object id, file name and local path of a picture download by plain string work on
 * the last dot and last slash.
 */
#include "facade/avatardownloadnames.h"

AvatarDownloadNames AvatarDownloadNames::of(const QString &objectName, bool thumbnail,
                                            const QString &savePath)
{
    AvatarDownloadNames names;
    const int lastDot = objectName.lastIndexOf(QLatin1Char('.'));
    names.objectId = lastDot < 0 ? objectName : objectName.left(lastDot);

    const QString jpg = QStringLiteral(".jpg");
    const QString thumbnailMark = QStringLiteral(".120x120");
    // With thumbnail, "a.b.png" gives "a.b.png.120x120.png" and "abc" gives "abc.120x120.jpg".
    if (thumbnail)
        names.fileName = objectName + thumbnailMark
            + (lastDot < 0 ? jpg : QLatin1Char('.') + objectName.mid(lastDot + 1));
    else
        names.fileName = lastDot < 0 ? objectName + jpg : objectName;

    // Without a slash lastIndexOf returns -1, so mid(0) takes the whole path.
    const QString savedName = savePath.mid(savePath.lastIndexOf(QLatin1Char('/')) + 1);
    names.savePath = savedName.contains(QLatin1Char('.')) ? savePath : savePath + jpg;
    return names;
}
