#pragma once

// What the chat renderer tests share: a logged-in user whose data folder lies
// in the test's HOME, the TalkPanel stand-in on the bus answering the summary
// query (4260) as a chat plug-in digests a message, the user's chat font and
// skin, and the message a favourite hands the renderer.
#include "records/messages/messagedata.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class AppContext;
struct LoginUserInfo;

namespace FavoriteChatTestKit {

extern const QString kMe; // the logged-in user's id
extern const QString kMyName; // the user's own show name
extern const QString kMonth; // the month stamp of the settings

class ChatBed
{
public:
    ChatBed();
    ~ChatBed();

    QString userDir() const;
    QString favoritePicDir() const;
    QString chatPicDir() const;
    QString promotionDir() const;
    QString cloudDir() const;
    QString designDir(const QString &packId) const;
    QString avatarDir() const;

    // The user's chat font; the defaults give no style at all.
    void setChatFont(const QString &family, double size, const QString &colour, bool bold = false,
                     bool italic = false, bool underline = false);
    // The skin by its theme title and main colour.
    void useSkin(const QString &themeTitle, const QString &mainColour);

private:
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<LoginUserInfo> m_account;
    QString m_root;
};

// A favourite's chat message as the favourites hand it over: type, body and
// sender; the other inputs keep their defaults unless a test sets them.
MessageData message(int type, const QString &body, const QString &sender = QStringLiteral("u2"));
MessageData chatRendered(MessageData message);
MessageData transmitRendered(MessageData message);

// The chat renderer's text for `key` (FavoriteChatDataMgr's translation context).
QString chatText(const char *key);

// Writes a small file, making its folder.
void writeFile(const QString &path, const QByteArray &bytes = QByteArrayLiteral("picture"));

// Every file and folder below `root`, relative to it, sorted.
QStringList treeOf(const QString &root);

} // namespace FavoriteChatTestKit
