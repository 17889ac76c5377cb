/*
 * Works out what a quick notice displays, with the chat type deciding whether the group record or
 * the message and the friend's card supply it.
 */
#include "quicknoticetexts.h"

#include "maineventprocess.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "records/messages/messagedata.h"

QuickNoticeTexts QuickNoticeTexts::of(const QString &jid, const MessageData &message)
{
    QuickNoticeTexts texts;
    if (message.chatType == 3) {
        const MucData group = MainEventProcess::getMucData(jid);
        // A group's remark wins over its room name, which is used only when the remark is empty.
        texts.sender = group.roomRemarks.isEmpty() ? group.roomName : group.roomRemarks;
    } else {
        // The sender's display name and, below, the message's display text.
        texts.sender = message.senderName;
        texts.avatarPath = MainEventProcess::getFriendData(jid).card.photoPath;
    }
    texts.message = message.content;
    return texts;
}
