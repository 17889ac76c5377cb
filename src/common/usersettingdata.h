#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The logged-in user's settings record, one per process. The plug-ins share
// it by pointer through the application context, so the order and types of
// its members are a layout contract with them. Loading it from the settings
// files is the configuration code's; here it is the record alone.
struct UserSettingData
{
    UserSettingData();
    UserSettingData(const UserSettingData &other);
    UserSettingData &operator=(const UserSettingData &other);
    ~UserSettingData();

    // The one record, made on first use and never destroyed. The first call
    // is made on the GUI thread during start-up.
    static UserSettingData *instance();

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
