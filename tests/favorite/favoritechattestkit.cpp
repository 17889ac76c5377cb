#include "favoritechattestkit.h"

#include "chat/favoritechatdatamgr.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/pluginmanager.h"
#include "records/account/loginuserinfo.h"
#include "records/account/sysuidata.h"
#include "records/contacts/myprofiledata.h"
#include "settings/usersettingdata.h"
#include "standinbed.h"
#include "testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>

namespace FavoriteChatTestKit {

const QString kMe = QStringLiteral("u1");
const QString kMyName = QStringLiteral("Me <Myself>");
const QString kMonth = QStringLiteral("202612");

ChatBed::ChatBed()
    : m_context(std::make_unique<AppContext>())
    , m_account(std::make_unique<LoginUserInfo>())
    , m_root(TestSupport::makeCaseDir(QStringLiteral("favorite-chat")))
{
    m_account->userId = kMe;
    m_context->setLoginUserInfo(m_account.get());
    MyProfileData profile;
    profile.card.userId = kMe;
    profile.card.nickName = kMyName;
    m_context->setMyProfile(profile);
    CommonFun::setAppContext(m_context.get());

    UserSettingData *settings = UserSettingData::instance();
    settings->strMsgFilePath = m_root;
    settings->strUserId = kMe;
    settings->strUserDir = m_root + QLatin1Char('/') + kMe;
    settings->strDesignHeadImageDir = settings->strUserDir + QLatin1String("/designHeadImage/");
    settings->strCurrentMonth = kMonth;
    m_context->setUserSettings(settings);
    setChatFont(QStringLiteral("微软雅黑"), 14, QStringLiteral("#000000"));
    useSkin(QStringLiteral("ThemeGreen"), QStringLiteral("#34BB9C"));

    // TalkPanel digests what it is asked to, as the chat plug-in does.
    StandinBed::useFixture(
        QStringLiteral("favorite-chat"),
        { { "TalkPanel",
            QJsonObject {
                { "replies",
                  QJsonObject { { "4260", QJsonObject { { "plainText", true } } } } } } } });
    StandinBed::makePluginsDir(QStringLiteral("favorite-chat"),
                               { QStringLiteral("TalkPanel.dll") });
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
}

ChatBed::~ChatBed()
{
    StandinBed::reset();
    m_context->setUserSettings(nullptr);
    // The body runs before the members are destroyed, so the global pointer is cleared while the
    // context it refers to still exists.
    CommonFun::setAppContext(nullptr);
}

QString ChatBed::userDir() const
{
    return UserSettingData::instance()->strUserDir;
}

QString ChatBed::favoritePicDir() const
{
    return userDir() + QLatin1String("/picFavorite/");
}

QString ChatBed::chatPicDir() const
{
    return userDir() + QLatin1String("/picRec/") + kMonth + QLatin1Char('/');
}

QString ChatBed::promotionDir() const
{
    // Unlike the picture folders, this one does not lie under m_root: it follows the platform's
    // app data location, so its files do not move with the case folder.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QLatin1String("/designEmotion/") + kMe + QLatin1String("/promption/");
}

QString ChatBed::cloudDir() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QLatin1String("/designEmotion/") + kMe + QLatin1String("/cloud/");
}

QString ChatBed::designDir(const QString &packId) const
{
    // A pack id is one folder name: "p1" gives .../designEmotion/u1/p1/, and "cloud" would give
    // the same folder as cloudDir().
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QLatin1String("/designEmotion/") + kMe + QLatin1Char('/') + packId + QLatin1Char('/');
}

QString ChatBed::avatarDir() const
{
    return UserSettingData::instance()->strDesignHeadImageDir;
}

void ChatBed::setChatFont(const QString &family, double size, const QString &colour, bool bold,
                          bool italic, bool underline)
{
    // All six values are written on each call, so leaving out the flags also clears a bold, italic
    // or underline set before.
    UserSettingData *settings = UserSettingData::instance();
    settings->strChatFontFamily = family;
    settings->dChatFontSize = size;
    settings->clrChatFontColor = QColor(colour);
    settings->bChatFontBold = bold;
    settings->bChatFontItalic = italic;
    settings->bChatFontUnderline = underline;
}

void ChatBed::useSkin(const QString &themeTitle, const QString &mainColour)
{
    SysUIData skin;
    skin.fillDefaultSkin();
    skin.themeTitle = themeTitle;
    skin.color4 = mainColour;
    m_context->setCurrentSkin(skin);
}

MessageData message(int type, const QString &body, const QString &sender)
{
    MessageData result;
    result.subtp = type;
    result.body = body;
    result.senderJid = sender;
    return result;
}

MessageData chatRendered(MessageData message)
{
    // The parser gets the by-value copy, so the caller's own message stays as it was and can be
    // rendered again.
    FavoriteChatDataMgr::instance()->parseChatMessage(message);
    return message;
}

MessageData transmitRendered(MessageData message)
{
    FavoriteChatDataMgr::instance()->parseTransmitMessage(message);
    return message;
}

QString chatText(const char *key)
{
    return FavoriteChatDataMgr::tr(key);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too; qFatal() then ends the whole test program instead of
    // letting a case run without its file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList treeOf(const QString &root)
{
    QStringList entries;
    // Hidden and System bring unexpected leftovers into the list as well. A root that holds only
    // a/b.png gives "a" and "a/b.png".
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext())
        entries << base.relativeFilePath(it.next());
    // Directory iteration has no fixed order; sorting makes lists comparable between runs.
    entries.sort();
    return entries;
}

} // namespace FavoriteChatTestKit
