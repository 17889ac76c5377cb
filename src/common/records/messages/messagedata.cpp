/*
 * Defines the special members, the identity comparison and the attachment test of the message
 * record.
 */
#include "records/messages/messagedata.h"

MessageData::MessageData() = default;
MessageData::MessageData(const MessageData &other) = default;
MessageData &MessageData::operator=(const MessageData &other) = default;
MessageData::~MessageData() = default;

bool MessageData::operator==(const MessageData &other) const
{
    return msgText1 == other.msgText1 && msgText39 == other.msgText39;
}

bool MessageData::hasAttachmentName() const
{
    // Display kind 39 is ruled out even when sc is filled.
    return chatType == 2 && displayKind != 39 && !noticeContent.sc.isEmpty();
}
