#pragma once

#include <QList>
#include <QString>

// What one version reply means, without any window: the values the login
// plug-in gets (in order), whether the gray-release check is asked for
// (event 4207) and which window the check opens. Versions compare as
// VersionNumber does: the first differing part decides, a missing part reads 0.
class UpgradeDecision
{
public:
    enum class Window {
        None,
        Forced, // the new-version dialog with the upgrade button only
        Offer, // the new-version dialog (postponed when the reply says so)
        Latest, // the "already the newest version" box
        QueryFailed, // the "query failed" box
    };

    struct Facts
    {
        bool manual = false;
        QString code;
        QString version;
        QString clientVersion;
        QString update; // "isupdate"; exactly "Y" forces the update
        int type = -1; // 2 is a beta release
        bool grayNewer = false;
        // The no-reminder pair of the release's channel in usersInfo.ini.
        QString noTipChecked;
        QString noTipVersion;
    };

    static UpgradeDecision decide(const Facts &facts);

    // Whether the gray release is worth the main window's gray check: a
    // version the user skipped ("1" and the same version) is not, else it
    // must be newer than the client.
    static bool grayIsNewer(const QString &grayVersion, const QString &clientVersion,
                            const QString &skipChecked, const QString &skipVersion);

    // The usersInfo.ini keys of a release type: the beta pair for type 2,
    // else the normal release's.
    static QString noTipCheckedKey(int type);
    static QString noTipVersionKey(int type);

    QList<bool> loginFlags;
    bool grayEvent = false;
    Window window = Window::None;
};
