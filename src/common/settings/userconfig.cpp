/*
 * Gives typed access to the settings file of the loaded user, mostly as one getter and one setter
 * for a key. Getters go through read(), which answers with a default while there is no path;
 * setters drop their value then. The helpers fix how flags, decimal numbers, lists and Base64
 * texts are stored, so both halves of a pair must use matching ones. No value or path is cached
 * here, so each call looks up the path again.
 */
#include "settings/userconfig.h"

#include "core/commonfun.h"
#include "settings/usersettingdata.h"

#include <QStandardPaths>
#include <QVariant>

namespace {

// The user's "newConfig.ini", or empty before a user is loaded.
QString configPath()
{
    // The pointer is null before a user is loaded; the empty path then tells the helpers below to
    // leave the file alone.
    const UserSettingData *settings = CommonFun::getUserSettings();
    return settings ? settings->strNewConfigIni : QString();
}

// Without a path the default comes back as given. If the caller named none, that is an invalid
// QVariant, which converts to an empty text, 0 or false.
QVariant read(const char *key, const QVariant &defaultValue = QVariant())
{
    const QString path = configPath();
    return path.isEmpty() ? defaultValue
                          : CommonFun::readConfigValue(path, QLatin1String(key), defaultValue);
}

// Without a path the value is dropped and the caller is not told, so a setter called before a user
// is loaded has no lasting effect.
void write(const char *key, const QVariant &value)
{
    const QString path = configPath();
    if (!path.isEmpty())
        CommonFun::setConfigValue(path, QLatin1String(key), value, 1);
}

// Qt names the folder whether or not it exists, so a caller must not take its presence for
// granted.
QString desktopDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// Used for received files alone; received pictures and videos start from the desktop.
QString documentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Font families longer than 50 characters are not taken; the default stands in.
QString fontFamily(const QString &family)
{
    // The limit counts UTF-16 units: 50 still pass, 51 do not. An empty family passes unchanged.
    // Getters apply this as well as setters, so an overlong name already in the file is replaced
    // on reading.
    return family.size() > 50 ? QStringLiteral("微软雅黑") : family;
}

// The default also serves while no user is loaded, so a getter that names a folder still returns
// one then.
QString readText(const char *key, const QString &defaultValue = QString())
{
    return read(key, defaultValue).toString();
}

// Only the text "1" is on.
bool readFlag(const char *key, bool defaultValue = false)
{
    // The default takes the same comparison as a stored value: on becomes the text "1", off an
    // invalid variant whose text is empty. A stored "true" reads as off.
    return read(key, defaultValue ? QVariant(QStringLiteral("1")) : QVariant()).toString()
        == QLatin1String("1");
}

// Stores the exact texts that readFlag compares. A bool handed to write() would convert to "true",
// which readFlag takes as off.
void writeFlag(const char *key, bool on)
{
    write(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

int readDecimal(const char *key)
{
    // Text that is no base 10 number gives 0 and the failure is not reported, so a stored 0 and an
    // unusable value look alike.
    return read(key).toString().toInt(nullptr, 10);
}

// Written on the caller's thread: the value is in the file when this returns.
void writeDecimalNow(const char *key, int value)
{
    // The number goes in as text, the form readDecimal parses: 2 is stored as "2". Without a path
    // nothing is written.
    const QString path = configPath();
    if (!path.isEmpty())
        CommonFun::setConfigValuesSync(path, { { QLatin1String(key), QString::number(value) } }, 1);
}

QString readBase64Text(const char *key)
{
    return decodeBase64Text(read(key).toString());
}

void writeBase64Text(const char *key, const QString &text)
{
    // UTF-8 first, then Base64, so line breaks and non-Latin characters reach the file as plain
    // ASCII: "Hi" becomes "SGk=".
    write(key, text.toUtf8().toBase64());
}

QStringList readBase64List(const char *key)
{
    // The order matters: the stored variant is made into a list first, and the entries are decoded
    // after that.
    return decodeBase64List(storedStringList(read(key)));
}

void writeBase64List(const char *key, const QStringList &texts)
{
    // Each text is encoded by itself, which keeps count and order, and a comma inside a text
    // cannot pass for a list separator. Base64 is pure ASCII, so the Latin-1 conversion loses
    // nothing.
    QStringList encoded;
    for (const QString &text : texts)
        encoded << QString::fromLatin1(text.toUtf8().toBase64());
    write(key, encoded);
}

} // namespace

// One pair a line, a table of the keys.
// clang-format off
bool UserConfig::getLiveGiftEffectSwitch() { return readFlag("/LiveSetting/GiftEffectSwitch", true); }
// The getter of this pair is the only one with a default of on: while no user is loaded it answers
// true, where the other flags answer false.
void UserConfig::setLiveGiftEffectSwitch(bool on) { writeFlag("/LiveSetting/GiftEffectSwitch", on); }
bool UserConfig::getActivityActivityWidgetOpen() { return readFlag("/Activity/ActivityWidgetOpen"); }
void UserConfig::setActivityActivityWidgetOpen(bool open) { writeFlag("/Activity/ActivityWidgetOpen", open); }

// The font switches are plain bool variants, not "1" and "0" flags. toBool() takes an empty text,
// "0" and "false" as false and other texts as true, so "1" and "true" both read as on.
bool UserConfig::getAgentChatFontIsbold() { return read("/agentChatFontSetting/isbold").toBool(); }
void UserConfig::setAgentChatFontIsbold(bool bold) { write("/agentChatFontSetting/isbold", bold); }
QString UserConfig::getAgentChatFontTextcolor() { return readText("/agentChatFontSetting/textcolor"); }
void UserConfig::setAgentChatFontTextcolor(const QString &color) { write("/agentChatFontSetting/textcolor", color); }
QString UserConfig::getAgentChatFontFontfamily() { return fontFamily(readText("/agentChatFontSetting/fontfamily")); }
void UserConfig::setAgentChatFontFontfamily(const QString &family) { write("/agentChatFontSetting/fontfamily", fontFamily(family)); }
bool UserConfig::getAgentChatFontIsitalic() { return read("/agentChatFontSetting/isitalic").toBool(); }
void UserConfig::setAgentChatFontIsitalic(bool italic) { write("/agentChatFontSetting/isitalic", italic); }
// A missing or non-numeric value gives 0 and no default size is supplied, so callers have to cope
// with 0.
int UserConfig::getAgentChatFontFontsize() { return read("/agentChatFontSetting/fontsize").toInt(); }
void UserConfig::setAgentChatFontFontsize(int size) { write("/agentChatFontSetting/fontsize", size); }
bool UserConfig::getAgentChatFontHasunderline() { return read("/agentChatFontSetting/hasunderline").toBool(); }
void UserConfig::setAgentChatFontHasunderline(bool underline) { write("/agentChatFontSetting/hasunderline", underline); }

// Neither alpha value is clamped on reading or writing; the caller keeps it within the range it
// needs.
int UserConfig::getSkinAlphaBackground() { return read("/SkinSetting/AlphaBackground").toInt(); }
void UserConfig::setSkinAlphaBackground(int alpha) { write("/SkinSetting/AlphaBackground", alpha); }
int UserConfig::getSkinAlphaWhite() { return read("/SkinSetting/AlphaWhite").toInt(); }
void UserConfig::setSkinAlphaWhite(int alpha) { write("/SkinSetting/AlphaWhite", alpha); }
// Passed through as free text. Switching to the flag helpers would reduce every stored text to on
// or off.
QString UserConfig::getBasicAlwaysCloseAllDialog() { return readText("/basicSetting/alwaysCloseAllDialog"); }
void UserConfig::setBasicAlwaysCloseAllDialog(const QString &value) { write("/basicSetting/alwaysCloseAllDialog", value); }
int UserConfig::getBasicAutoLogin() { return read("/basicSetting/autoLogin").toInt(); }
void UserConfig::setBasicAutoLogin(int value) { write("/basicSetting/autoLogin", value); }

// The reply texts are Base64 in the file. Both halves must stay on the Base64 helpers, since the
// getter runs whatever is stored through the decoder.
QString UserConfig::getStatusNewAutoReplyStr() { return readBase64Text("/statusSetting/NewAutoReplyStr"); }
void UserConfig::setStatusNewAutoReplyStr(const QString &text) { writeBase64Text("/statusSetting/NewAutoReplyStr", text); }
QStringList UserConfig::getStatusNewAutoReplyList() { return readBase64List("/statusSetting/NewAutoReplyList"); }
void UserConfig::setStatusNewAutoReplyList(const QStringList &texts) { writeBase64List("/statusSetting/NewAutoReplyList", texts); }

QString UserConfig::getReminderBirthday() { return readText("/reminder/birthday"); }
void UserConfig::setReminderBirthday(const QString &value) { write("/reminder/birthday", value); }
QString UserConfig::getSkinChatBubble() { return readText("/SkinSetting/ChatBubble"); }
void UserConfig::setSkinChatBubble(const QString &bubble) { write("/SkinSetting/ChatBubble", bubble); }
int UserConfig::getChatDialogSizeLeftWidth() { return read("/chatDialogSize/leftWidth").toInt(); }
void UserConfig::setChatDialogSizeLeftWidth(int width) { write("/chatDialogSize/leftWidth", width); }

// Name and type have a getter each but share the setter below, which keeps callers from changing
// one without the other.
QString UserConfig::getCurrentNetworkNetworkName() { return readText("/CurrentNetwork/NetworkName"); }
QString UserConfig::getCurrentNetworkNetworkType() { return readText("/CurrentNetwork/NetworkType"); }
void UserConfig::setCurrentNetwork(const QString &name, const QString &type)
{
    // These are two separate requests, name first, so a reader in between can find the new name
    // beside the old type.
    write("/CurrentNetwork/NetworkName", name);
    write("/CurrentNetwork/NetworkType", type);
}

// Most folder getters start from the desktop; addHeadPath and savePicPath have no default and can
// return an empty text. The spelling of the keys is part of the stored format: changing it would
// leave paths already saved unread.
QString UserConfig::getDefaulOpenPathAddEmotionPath() { return readText("/defaulOpenPath/addEmotionPath", desktopDir()); }
void UserConfig::setDefaulOpenPathAddEmotionPath(const QString &path) { write("/defaulOpenPath/addEmotionPath", path); }
QString UserConfig::getDefaulOpenPathAddFilePath() { return readText("/defaulOpenPath/addFilePath", desktopDir()); }
void UserConfig::setDefaulOpenPathAddFilePath(const QString &path) { write("/defaulOpenPath/addFilePath", path); }
QString UserConfig::getDefaulOpenPathAddHeadPath() { return readText("/defaulOpenPath/addHeadPath"); }
void UserConfig::setDefaulOpenPathAddHeadPath(const QString &path) { write("/defaulOpenPath/addHeadPath", path); }
QString UserConfig::getDefaulOpenPathAddPictruePath() { return readText("/defaulOpenPath/addPictruePath", desktopDir()); }
void UserConfig::setDefaulOpenPathAddPictruePath(const QString &path) { write("/defaulOpenPath/addPictruePath", path); }
QString UserConfig::getUploadpathPath() { return readText("/uploadpath/path", desktopDir()); }
void UserConfig::setUploadpathPath(const QString &path) { write("/uploadpath/path", path); }
QString UserConfig::getDefaulOpenPathRecevieFilePath() { return readText("/defaulOpenPath/RecevieFilePath", documentsDir()); }
void UserConfig::setDefaulOpenPathRecevieFilePath(const QString &path) { write("/defaulOpenPath/RecevieFilePath", path); }
QString UserConfig::getDefaulOpenPathReceviePicPath() { return readText("/defaulOpenPath/ReceviePicPath", desktopDir()); }
void UserConfig::setDefaulOpenPathReceviePicPath(const QString &path) { write("/defaulOpenPath/ReceviePicPath", path); }
QString UserConfig::getDefaulOpenPathRecevieVedioPath() { return readText("/defaulOpenPath/RecevieVedioPath", desktopDir()); }
void UserConfig::setDefaulOpenPathRecevieVedioPath(const QString &path) { write("/defaulOpenPath/RecevieVedioPath", path); }
QString UserConfig::getDefaulOpenPathSavePicPath() { return readText("/defaulOpenPath/savePicPath"); }
void UserConfig::setDefaulOpenPathSavePicPath(const QString &path) { write("/defaulOpenPath/savePicPath", path); }

// The id is an int in both directions, so it cannot go beyond 2147483647.
int UserConfig::getDynamicLatestStatusId() { return read("/dynamic/latestStatusId").toInt(); }
void UserConfig::setDynamicLatestStatusId(int id) { write("/dynamic/latestStatusId", id); }
// These entries are stored as they are, without Base64, so the getter only turns the stored
// variant into a list.
QStringList UserConfig::getReminderEvremindList() { return storedStringList(read("/reminder/evremindList")); }
void UserConfig::setReminderEvremindList(const QStringList &list) { write("/reminder/evremindList", list); }
// This key, hideMainWindow and mainwindowWarn share the decimal text form and the immediate write;
// the other setters go through write().
int UserConfig::getBasicCloseMainWindow() { return readDecimal("/basicSetting/closeMainWindow"); }
void UserConfig::setBasicCloseMainWindow(int value) { writeDecimalNow("/basicSetting/closeMainWindow", value); }
QString UserConfig::getStatusNewFastReplyStr() { return readBase64Text("/statusSetting/NewFastReplyStr"); }
void UserConfig::setStatusNewFastReplyStr(const QString &text) { writeBase64Text("/statusSetting/NewFastReplyStr", text); }
// Uses the same list form as NewAutoReplyList, under its own key; the single text in
// NewFastReplyStr is not touched.
QStringList UserConfig::getStatusNewFastReplyList() { return readBase64List("/statusSetting/NewFastReplyList"); }
void UserConfig::setStatusNewFastReplyList(const QStringList &texts) { writeBase64List("/statusSetting/NewFastReplyList", texts); }
int UserConfig::getBasicHideMainWindow() { return readDecimal("/basicSetting/hideMainWindow"); }
void UserConfig::setBasicHideMainWindow(int value) { writeDecimalNow("/basicSetting/hideMainWindow", value); }
QString UserConfig::getReminderHire() { return readText("/reminder/hire"); }
void UserConfig::setReminderHire(const QString &value) { write("/reminder/hire", value); }
bool UserConfig::getBasicIsagent() { return read("/basicSetting/isagent").toBool(); }
void UserConfig::setBasicIsagent(bool agent) { write("/basicSetting/isagent", agent); }
// The setter takes an int but the getter answers a bool: 0 reads as false, and another number,
// such as 2, as true.
bool UserConfig::getLanguesIsSubmitLanguesData() { return read("/LanguesSetting/IsSubmitLanguesData").toBool(); }
void UserConfig::setLanguesIsSubmitLanguesData(int submitted) { write("/LanguesSetting/IsSubmitLanguesData", submitted); }
// Takes an int and answers a bool in the same way, so the exact number cannot be read back through
// this getter.
bool UserConfig::getSkinIsSubmitSkinData() { return read("/SkinSetting/IsSubmitSkinData").toBool(); }
void UserConfig::setSkinIsSubmitSkinData(int submitted) { write("/SkinSetting/IsSubmitSkinData", submitted); }
// A key separate from autoLogin: setting either one leaves the other as it was.
int UserConfig::getBasicAutoLogin_statu() { return read("/basicSetting/autoLogin_statu").toInt(); }
void UserConfig::setBasicAutoLogin_statu(int status) { write("/basicSetting/autoLogin_statu", status); }
int UserConfig::getBasicMainwindowWarn() { return readDecimal("/basicSetting/mainwindowWarn"); }
void UserConfig::setBasicMainwindowWarn(int value) { writeDecimalNow("/basicSetting/mainwindowWarn", value); }
QString UserConfig::getMsgAirBubbleMode() { return readText("/msgSetting/airBubbleMode"); }
void UserConfig::setMsgAirBubbleMode(const QString &mode) { write("/msgSetting/airBubbleMode", mode); }

// The same six keys as in agentChatFontSetting, in a group of their own, so the two fonts change
// independently. A change to how one group is stored must be repeated for the other if they are to
// stay alike.
bool UserConfig::getChatFontIsbold() { return read("/chatFontSetting/isbold").toBool(); }
void UserConfig::setChatFontIsbold(bool bold) { write("/chatFontSetting/isbold", bold); }
QString UserConfig::getChatFontTextcolor() { return readText("/chatFontSetting/textcolor"); }
void UserConfig::setChatFontTextcolor(const QString &color) { write("/chatFontSetting/textcolor", color); }
QString UserConfig::getChatFontFontfamily() { return fontFamily(readText("/chatFontSetting/fontfamily")); }
void UserConfig::setChatFontFontfamily(const QString &family) { write("/chatFontSetting/fontfamily", fontFamily(family)); }
bool UserConfig::getChatFontIsitalic() { return read("/chatFontSetting/isitalic").toBool(); }
void UserConfig::setChatFontIsitalic(bool italic) { write("/chatFontSetting/isitalic", italic); }
int UserConfig::getChatFontFontsize() { return read("/chatFontSetting/fontsize").toInt(); }
void UserConfig::setChatFontFontsize(int size) { write("/chatFontSetting/fontsize", size); }
bool UserConfig::getChatFontHasunderline() { return read("/chatFontSetting/hasunderline").toBool(); }
void UserConfig::setChatFontHasunderline(bool underline) { write("/chatFontSetting/hasunderline", underline); }

// A flag in "1" and "0" form, unlike the bool variants of the font group above.
bool UserConfig::getMsgOpenWorkArea() { return readFlag("/msgSetting/openWorkArea"); }
void UserConfig::setMsgOpenWorkArea(bool open) { writeFlag("/msgSetting/openWorkArea", open); }
QString UserConfig::getHotkeyNailSnapHide() { return readText("/hotkeySetting/NailSnapHide"); }
void UserConfig::setHotkeyNailSnapHide(const QString &value) { write("/hotkeySetting/NailSnapHide", value); }
bool UserConfig::getRedStarTipOnlineWdWidgetOpen() { return readFlag("/RedStarTip/OnlineWdWidgetOpen"); }
void UserConfig::setRedStarTipOnlineWdWidgetOpen(bool opened) { writeFlag("/RedStarTip/OnlineWdWidgetOpen", opened); }
// Kept apart from the size below, so setRectNewSize leaves this width alone.
int UserConfig::getRectNewLeftwidth() { return read("/RectNew/leftwidth").toInt(); }
void UserConfig::setRectNewLeftwidth(int width) { write("/RectNew/leftwidth", width); }
QSize UserConfig::getRectNewSize()
{
    // Put together from two keys. While no user is loaded both give 0, and the result is a 0 by 0
    // size, which isEmpty() detects but isValid() does not reject.
    return QSize(read("/RectNew/width").toInt(), read("/RectNew/height").toInt());
}
void UserConfig::setRectNewSize(const QSize &size)
{
    // QSize(800, 600) stores 600 under height and 800 under width, as two requests; the getter
    // finds them by key, so their order in the file does not matter.
    write("/RectNew/height", size.height());
    write("/RectNew/width", size.width());
}
// Hotkey texts are neither parsed nor checked here; whether one names a usable key is for the
// caller to decide.
QString UserConfig::getHotkeySendMsgFastkey() { return readText("/hotkeySetting/SendMsgFastkey"); }
void UserConfig::setHotkeySendMsgFastkey(const QString &key) { write("/hotkeySetting/SendMsgFastkey", key); }
QString UserConfig::getSkinSkinName() { return readText("/SkinSetting/SkinName"); }
void UserConfig::setSkinSkinName(const QString &name) { write("/SkinSetting/SkinName", name); }
// A bool variant, while SkinWidgetOpen in the same group is a flag: a stored "true" reads as on
// here and as off there, so the helpers cannot be swapped.
bool UserConfig::getSkinBPaintPic() { return read("/SkinSetting/BPaintPic").toBool(); }
void UserConfig::setSkinBPaintPic(bool paint) { write("/SkinSetting/BPaintPic", paint); }
bool UserConfig::getSkinSkinWidgetOpen() { return readFlag("/SkinSetting/SkinWidgetOpen"); }
void UserConfig::setSkinSkinWidgetOpen(bool opened) { writeFlag("/SkinSetting/SkinWidgetOpen", opened); }
QString UserConfig::getHotkeySnapHide() { return readText("/hotkeySetting/SnapHide"); }
void UserConfig::setHotkeySnapHide(const QString &value) { write("/hotkeySetting/SnapHide", value); }
// Off unless exactly "1" is stored, and so also off before a user is loaded.
bool UserConfig::getRedStarTipSyncLastSessionIsOpened() { return readFlag("/RedStarTip/SyncLastSessionIsOpened"); }
void UserConfig::setRedStarTipSyncLastSessionIsOpened(bool opened) { writeFlag("/RedStarTip/SyncLastSessionIsOpened", opened); }
// clang-format on
