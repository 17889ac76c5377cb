#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

struct MessageData;
struct PicMessageContent;

// Turns a stored chat message into what the favourites show and forward: the
// HTML fragment of a text or picture message (in two forms), the one-line
// summary, the sender's name and colour, the pictures still to fetch, and the
// fields of the location, media, file, card, vote and notice kinds.
//
// The caller fills a default MessageData with the favourite's type (subtp),
// body and sender, calls one entry point and reads the fields it needs. The
// renderer works in place and keeps nothing between calls; it runs on the GUI
// thread. Pictures are looked up, and copied when forwarding, only inside
// their folders: every id and name passes safeBaseName first.
class FavoriteChatDataMgr : public QObject
{
    Q_OBJECT

public:
    static FavoriteChatDataMgr *instance();

    // For the favourites views: pictures live in the favourites folder.
    void parseChatMessage(MessageData &message);
    // Before forwarding into a chat: pictures go to the chat picture folder
    // of the month, copied from the cloud store or the favourites folder.
    void parseTransmitMessage(MessageData &message);

    // Sender name and colour, and the summary in its final form.
    void decorateMessage(MessageData &message) const;
    QString decorateSummary(const MessageData &message, const QString &text) const;

    // CSS declarations of the user's own chat font, and of a message's own.
    QString ownFontStyle() const;
    QString messageFontStyle(const QString &t, const QString &ff, const QString &fs,
                             const QString &cl, const QString &fw, const QString &st,
                             const QString &td) const;
    // The body as escaped paragraphs with links and mentions.
    void textToHtml(MessageData &message, const QString &style) const;
    // Mentions of the escaped text as links; true when the user or everyone
    // is mentioned.
    bool convertMentions(QString &text) const;

    // The img tags of pictures and emoticons; every value is escaped for its
    // attribute.
    QString picImgHtml(const QString &src, const QString &name, const QString &fileid) const;
    QString picImgHtmlWithSubdir(const QString &path, const QString &name, const QString &fileid,
                                 const QString &subdir) const;
    QString emotionImgHtml(const PicMessageContent &picture, const QString &src,
                           const QString &name, const QString &fileid,
                           const QString &sequence) const;
    QString emotionFileImgHtml(const PicMessageContent &picture, const QString &path,
                               const QString &name, const QString &fileid,
                               const QString &sequence) const;

    // Text and picture messages (types 1 to 4).
    void parseTextMessage(MessageData &message) const;
    void parseRichTextMessage(MessageData &message) const;
    void parseTextOrRichTextMessage(MessageData &message) const;
    void parsePicMessage(MessageData &message) const;
    void parsePicMessageForTransmit(MessageData &message) const;
    void parseMixedMessage(MessageData &message) const;
    void parseMixedMessageForTransmit(MessageData &message) const;

    // The other kinds: their fields, display kind and first summary.
    void parseServiceNotice(MessageData &message) const;
    void parseLocationMessage(MessageData &message) const;
    void parseVideoMessage(MessageData &message) const;
    void parseAudioMessage(MessageData &message) const;
    void parseShareFileMessage(MessageData &message) const;
    void parseOfflineFileMessage(MessageData &message) const;
    void parseCloudFileMessage(MessageData &message) const;
    void parseFileReceivedMessage(MessageData &message) const;
    void parseCardMessage(MessageData &message) const;
    void parseServiceCardMessage(MessageData &message) const;
    void parseVoteMessage(MessageData &message) const;
    void parseRecallNotice(MessageData &message) const;
    QString buildSendNotice(const MessageData &message, const QString &name) const;
    void markUnsupported(MessageData &message) const;

private:
    // Where the pictures of a message live: the favourites folder, or the
    // chat picture folder a forwarded message is sent from.
    enum class Route { Favorites, Transmit };

    // The pictures of one message as they are handled.
    struct PictureSet
    {
        QStringList names;
        QMap<QString, QString> downloads; // download key -> local name
    };

    // The two img forms of one picture: the first for altHtml, the second
    // for body.
    struct PictureForms
    {
        QString first;
        QString second;
    };

    explicit FavoriteChatDataMgr(QObject *parent = nullptr);

    void parseMessage(MessageData &message, Route route);
    void parsePicture(MessageData &message, Route route) const;
    void parseMixed(MessageData &message, Route route) const;
    PictureForms renderPicture(const PicMessageContent &picture, const MessageData &message,
                               Route route, PictureSet *pictures) const;
    void keepPictures(MessageData &message, const PictureSet &pictures) const;
    // The escaped text with web links and, in a group, mentions.
    QString markedUpText(MessageData &message, const QString &text, const QString &style) const;
    void readSharedFile(MessageData &message, const QString &id, const QString &name,
                        qint64 size) const;
    bool isOwnMessage(const MessageData &message) const;
};
