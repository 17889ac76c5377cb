/*
 * Reduces urgent messages and replies to one line of plain text and finds the name to show for
 * their sender. Messages and replies share build(), which turns emoticon codes into words and
 * appends bracketed markers for attachments; replies then have their mention marks resolved. Names
 * come from the contact data, and a missing nickname triggers a vCard request whose result the
 * caller has to wait for.
 */
#include "urgentcontent.h"

#include "core/commonfun.h"
#include "maineventprocess.h"
#include "records/contacts/frienddata.h"
#include "records/urgent/dingreplydata.h"
#include "records/urgent/urgentmsgcore.h"

namespace {

QString marker(const QString &word)
{
    return QLatin1Char('[') + word + QLatin1Char(']');
}

QString showNameOf(const QString &id)
{
    // The user's own name comes from the own record, not from the contact lookup.
    if (id == CommonFun::getCurrentUserId())
        return MainEventProcess::getMyFriendData().getShowName();
    return MainEventProcess::getFriendData(id).getShowName();
}

} // namespace

QString UrgentContent::build(const QString &content, int type, int pictureCount, int fileCount)
{
    // Converted before the markers are added, so the markers themselves are not searched for
    // emoticon codes.
    QString text = CommonFun::emoticonCodesToText(content);
    if (type == 1)
        text += marker(tr("voiceAudio"));
    const QString picture = marker(tr("pic"));
    // With untranslated words, "hi" of type 1 with two pictures and one file becomes
    // "hi[voiceAudio][pic][pic][file]". A count of 0 adds nothing.
    for (int i = 0; i < pictureCount; ++i)
        text += picture;
    const QString file = marker(tr("file"));
    for (int i = 0; i < fileCount; ++i)
        text += file;
    return text;
}

QString UrgentContent::ofMessage(const UrgentMsgCore &message)
{
    return build(message.msgContent, message.type, message.picList.size(), message.fileList.size());
}

QString UrgentContent::ofReply(const DingReplyData &reply)
{
    return replaceAtMarks(build(reply.content, reply.type, reply.picList.size(), 0));
}

QString UrgentContent::replaceAtMarks(const QString &text)
{
    static const QString open = QStringLiteral("{{@");
    static const QString close = QStringLiteral("}}");
    QString result;
    int from = 0;
    for (;;) {
        const int start = text.indexOf(open, from);
        if (start < 0)
            break;
        const int bar = text.indexOf(QLatin1Char('|'), start + open.size());
        if (bar < 0)
            break;
        const int end = text.indexOf(close, bar + 1);
        if (end < 0)
            break;
        // In "Hi {{@u7|Bob}}!" start is 3, bar 8 and end 12: the id is the 2 characters from 6,
        // the name the 3 from 9, and the search goes on at 14. Inserted names are not searched for
        // marks.
        const QString id = text.mid(start + open.size(), bar - start - open.size());
        const QString name = text.mid(bar + 1, end - bar - 1);
        result += text.midRef(from, start - from);
        result += QLatin1Char('@') + (id.isEmpty() ? name : showNameOf(id));
        from = end + close.size();
    }
    // Adds what follows the last complete mark, or the whole text when there is none.
    result += text.midRef(from);
    return result;
}

QString UrgentContent::senderName(const QString &ownName, const QString &senderId,
                                  bool *vcardRequested)
{
    *vcardRequested = false;
    if (!ownName.isEmpty())
        return ownName;
    const FriendData contact = MainEventProcess::getFriendData(senderId);
    if (contact.card.nickName.isEmpty()) {
        MainEventProcess::requestVcard(senderId);
        *vcardRequested = true;
    }
    // Returned at once even when a vCard was requested; the caller can correct the name when the
    // card arrives.
    return contact.getShowName();
}
