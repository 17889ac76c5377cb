#pragma once

#include <QString>

// The names of one picture download of the facade: the object asked for, the
// file name sent with it and the local file it is saved to. Pure, so the rule
// is checked apart from the network.
struct AvatarDownloadNames
{
    // objectName: the stored picture's name, as "abc" or "a.b.png"; with
    // `thumbnail` the service is asked for its 120x120 copy. A save path whose
    // file name holds no "." gets ".jpg"; a dot in a folder name does not
    // count, so a picture under "~/.local/share" keeps its suffix.
    static AvatarDownloadNames of(const QString &objectName, bool thumbnail,
                                  const QString &savePath);

    QString objectId;
    QString fileName;
    QString savePath;
};
