#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

// The logged-in user's settings record, one per process. The plug-ins share
// it by pointer through the application context, so the order and types of
// its members are a layout contract with them: members are never added,
// removed or reordered, and there are no virtual functions.
//
// It holds the message-file location from "newIMInfo.ini", the paths of the
// logged-in user's files and a snapshot of the user's "newConfig.ini" taken at
// the load. Later settings writes do not update the snapshot. Written on the
// GUI thread; other threads only read it.
struct UserSettingData
{
    UserSettingData();
    UserSettingData(const UserSettingData &other);
    UserSettingData &operator=(const UserSettingData &other);
    ~UserSettingData();

    // The one record, made on first use and never destroyed. The first call
    // is made on the GUI thread during start-up.
    static UserSettingData *instance();

    // The three storage choices and the message-file root from
    // "newIMInfo.ini"; makes the root directory with its parents.
    void initMessageFileLocation();
    // Every user-specific member from the user's "newConfig.ini". The file's
    // one-time rewrites (font sizes, privacy defaults) are queued as one write;
    // a received-files folder that no longer exists is replaced at once.
    // An empty user id is refused: false, nothing read or written.
    bool loadUserSettings(const QString &userId);
    QString getAbsoluteDataPath() const;

    QString strAutoLogin;
    QString strAutoLunch;
    QString strAutoLoginStatu;
    QString strMainWindowWarn;
    QString strHideMainWindow;
    QString strCloseMainWindow;
    QString strCloseVoice;
    QString strOpenUnclosedDialog;
    QString strSaveToRoot;
    QString strSaveToMyDoc;
    QString strSaveToMyChosen;
    QString strMsgFilePath;
    QString strTransFilePath;
    QString strExtra1;
    QString strExtra2;
    QString strAllowShaked;
    QString strChangeToAway;
    QString strAwayMinute;
    QString strChangeToBusy;
    QString strIsAutoReply;
    QString strAutoReply;
    QStringList listAutoReply;
    QString strFastReply;
    QStringList listFastReply;
    QString strCatchMsgHotkey;
    QString strCutPictureHotKey;
    QString strSendMsgFastkey;
    QString strSnapHide;
    QString strNailSnapHide;
    QString strAllAllowed;
    QString strSomeAllowed;
    QString strAllForbidden;
    QString strAlwaysCloseAllDialog;
    QString strNotAllIMUser;
    QString strHaveExistFriend;
    QString strChatFontFamily;
    bool bChatFontBold = false;
    bool bChatFontItalic = false;
    double dChatFontSize = 0;
    bool bChatFontUnderline = false;
    QColor clrChatFontColor;
    QString strAgentFontFamily;
    bool bAgentFontBold = false;
    bool bAgentFontItalic = false;
    double dAgentFontSize = 0;
    bool bAgentFontUnderline = false;
    QColor clrAgentFontColor;
    int nNeedHide = 0;
    QString strExtra3;
    QString strExtra4;
    QString strDefaultFileRecDir;
    QString strUserFilesRoot;
    QString strClientVersion;
    QString strNewestVersion;
    QString strMsgSync;
    bool bAirBubbleMode = false;
    bool bNoAutoBusy = false;
    bool bShowAllRoom = false;
    bool bFirstOpenBurn = false;
    bool bFirstReadBurnMsg = false;
    bool bAutoSort = false;
    bool bFirstRecallMsg = false;
    bool bExtra = false;
    bool bEnableSessionGroup = false;
    QString strRemoteAllow;
    QString strUserId;
    QString strUserDir;
    QString strAppDataDir;
    QString strNewConfigIni;
    QString strUsersInfoIni;
    QString strNewIMInfoIni;
    QString strLocalDataDb;
    QString strBasicInfoDb;
    QString strSessionManagerDb;
    QString strDuuInfoDb;
    QString strAgentDataDb;
    QString strCanSearch;
    QString strCanViewCompanyInfo;
    QString strCanViewMobile;
    QString strDesignHeadImageDir; // ends in "/"
    QString strCurrentMonth;
    QString strPasterType;
};

// A list read from a settings file: a key holding an empty text is an empty
// list, not a list of one empty text.
QStringList storedStringList(const QVariant &value);

// A text stored as Base64 of its UTF-8 bytes, decoded; every element of a list
// the same way, in order.
QString decodeBase64Text(const QString &text);
QStringList decodeBase64List(const QStringList &list);
