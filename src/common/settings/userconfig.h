/*
 * Lets callers read and change one user preference at a time without handling file paths or key
 * names. Values cross it as plain Qt types: text, numbers, flags, lists and a size. The calls
 * depend on UserSettingData::loadUserSettings(), which builds strNewConfigIni from the user's
 * folder; loading another user therefore redirects later calls to that user's file. Since most
 * writes are queued, a getter called straight after such a setter can still return the old value.
 */
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The logged-in user's small per-user choices in "newConfig.ini", one getter
// and setter pair per key. Getters read the file at once; setters queue their
// write, except the three "Basic...Window"/"MainwindowWarn" setters, which
// write before they return. The file is the settings record's
// strNewConfigIni, taken afresh on each call: before a user is loaded the
// getters give their defaults and the setters write nothing.
class UserConfig
{
public:
    // No object is needed or possible: the values live in the settings file and the members are
    // static.
    UserConfig() = delete;

    static bool getLiveGiftEffectSwitch(); // true when absent
    static void setLiveGiftEffectSwitch(bool on);
    static bool getActivityActivityWidgetOpen();
    static void setActivityActivityWidgetOpen(bool open);

    // The font is stored as six separate values with a setter each, so changing a whole font takes
    // several calls, and a reader in between can see old and new attributes mixed.
    static bool getAgentChatFontIsbold();
    static void setAgentChatFontIsbold(bool bold);
    static QString getAgentChatFontTextcolor();
    static void setAgentChatFontTextcolor(const QString &color);
    static QString getAgentChatFontFontfamily();
    static void setAgentChatFontFontfamily(const QString &family);
    static bool getAgentChatFontIsitalic();
    static void setAgentChatFontIsitalic(bool italic);
    static int getAgentChatFontFontsize();
    // loadUserSettings() replaces /agentChatFontSetting/fontsize with 14 until that group's
    // fontSizeRewrited marker is set; later sizes survive a load.
    static void setAgentChatFontFontsize(int size);
    static bool getAgentChatFontHasunderline();
    static void setAgentChatFontHasunderline(bool underline);

    static int getSkinAlphaBackground();
    static void setSkinAlphaBackground(int alpha);
    static int getSkinAlphaWhite();
    static void setSkinAlphaWhite(int alpha);
    // Text rather than a flag, in line with the settings record, which also keeps
    // /basicSetting/alwaysCloseAllDialog as text.
    static QString getBasicAlwaysCloseAllDialog();
    static void setBasicAlwaysCloseAllDialog(const QString &value);
    static int getBasicAutoLogin();
    static void setBasicAutoLogin(int value);

    // The load decodes /statusSetting/NewAutoReplyStr as Base64 over UTF-8, so the value under
    // that key has to be in that form; plain text there would come out garbled at the next load.
    static QString getStatusNewAutoReplyStr();
    static void setStatusNewAutoReplyStr(const QString &text);
    // In the list form each entry is Base64 by itself, since the load decodes the entries one by
    // one.
    static QStringList getStatusNewAutoReplyList();
    static void setStatusNewAutoReplyList(const QStringList &texts);

    static QString getReminderBirthday();
    static void setReminderBirthday(const QString &value);
    static QString getSkinChatBubble();
    static void setSkinChatBubble(const QString &bubble);
    static int getChatDialogSizeLeftWidth();
    static void setChatDialogSizeLeftWidth(int width);

    static QString getCurrentNetworkNetworkName();
    static QString getCurrentNetworkNetworkType();
    // Name and type have separate getters but share this setter, so a caller has to supply both
    // and cannot update one while forgetting the other.
    static void setCurrentNetwork(const QString &name, const QString &type);

    // Folders of the file dialogs; most default to the desktop folder,
    // RecevieFilePath to the documents folder.
    static QString getDefaulOpenPathAddEmotionPath();
    static void setDefaulOpenPathAddEmotionPath(const QString &path);
    static QString getDefaulOpenPathAddFilePath();
    static void setDefaulOpenPathAddFilePath(const QString &path);
    static QString getDefaulOpenPathAddHeadPath();
    static void setDefaulOpenPathAddHeadPath(const QString &path);
    static QString getDefaulOpenPathAddPictruePath();
    static void setDefaulOpenPathAddPictruePath(const QString &path);
    static QString getUploadpathPath();
    static void setUploadpathPath(const QString &path);
    static QString getDefaulOpenPathRecevieFilePath();
    static void setDefaulOpenPathRecevieFilePath(const QString &path);
    static QString getDefaulOpenPathReceviePicPath();
    static void setDefaulOpenPathReceviePicPath(const QString &path);
    static QString getDefaulOpenPathRecevieVedioPath();
    static void setDefaulOpenPathRecevieVedioPath(const QString &path);
    static QString getDefaulOpenPathSavePicPath();
    static void setDefaulOpenPathSavePicPath(const QString &path);

    static int getDynamicLatestStatusId();
    static void setDynamicLatestStatusId(int id);
    static QStringList getReminderEvremindList();
    static void setReminderEvremindList(const QStringList &list);
    static int getBasicCloseMainWindow();
    // Being written before the return, the new value is there for a getter called next, which a
    // queued setter does not promise.
    static void setBasicCloseMainWindow(int value); // written at once
    static QString getStatusNewFastReplyStr();
    static void setStatusNewFastReplyStr(const QString &text);
    static QStringList getStatusNewFastReplyList();
    static void setStatusNewFastReplyList(const QStringList &texts);
    static int getBasicHideMainWindow();
    static void setBasicHideMainWindow(int value); // written at once
    static QString getReminderHire();
    static void setReminderHire(const QString &value);
    static bool getBasicIsagent();
    static void setBasicIsagent(bool agent);
    static bool getLanguesIsSubmitLanguesData();
    // Takes a number although the getter answers only true or false, so the exact number passed
    // cannot be read back through this class.
    static void setLanguesIsSubmitLanguesData(int submitted);
    static bool getSkinIsSubmitSkinData();
    static void setSkinIsSubmitSkinData(int submitted);
    static int getBasicAutoLogin_statu();
    static void setBasicAutoLogin_statu(int status);
    static int getBasicMainwindowWarn();
    static void setBasicMainwindowWarn(int value); // written at once
    static QString getMsgAirBubbleMode();
    // At load, an empty /msgSetting/airBubbleMode or "1" switches the mode on; other text, such as
    // "0", switches it off.
    static void setMsgAirBubbleMode(const QString &mode);

    static bool getChatFontIsbold();
    static void setChatFontIsbold(bool bold);
    static QString getChatFontTextcolor();
    static void setChatFontTextcolor(const QString &color);
    static QString getChatFontFontfamily();
    static void setChatFontFontfamily(const QString &family);
    static bool getChatFontIsitalic();
    static void setChatFontIsitalic(bool italic);
    static int getChatFontFontsize();
    // A stored 12 becomes 14 at the next load as long as /chatFontSetting/fontSizeRewrited is
    // unset; once it is set, 12 is kept.
    static void setChatFontFontsize(int size);
    static bool getChatFontHasunderline();
    static void setChatFontHasunderline(bool underline);

    static bool getMsgOpenWorkArea();
    static void setMsgOpenWorkArea(bool open);
    static QString getHotkeyNailSnapHide();
    // The load knows two states for this key: "0" stays "0", and other text, or none, counts as
    // "1".
    static void setHotkeyNailSnapHide(const QString &value);
    static bool getRedStarTipOnlineWdWidgetOpen();
    static void setRedStarTipOnlineWdWidgetOpen(bool opened);
    static int getRectNewLeftwidth();
    static void setRectNewLeftwidth(int width);
    static QSize getRectNewSize();
    // Width and height are handed over together; the left width above is a separate value and
    // needs its own call.
    static void setRectNewSize(const QSize &size);
    static QString getHotkeySendMsgFastkey();
    // When /hotkeySetting/SendMsgFastkey is empty, the load uses "Enter" in the settings record.
    static void setHotkeySendMsgFastkey(const QString &key);
    static QString getSkinSkinName();
    static void setSkinSkinName(const QString &name);
    static bool getSkinBPaintPic();
    static void setSkinBPaintPic(bool paint);
    static bool getSkinSkinWidgetOpen();
    static void setSkinSkinWidgetOpen(bool opened);
    static QString getHotkeySnapHide();
    static void setHotkeySnapHide(const QString &value);
    static bool getRedStarTipSyncLastSessionIsOpened();
    static void setRedStarTipSyncLastSessionIsOpened(bool opened);
};
