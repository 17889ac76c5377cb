#pragma once

#include <QList>

class BubblePackData;
class QByteArray;

// Reads a chat-bubble file: XML whose document element holds one element per
// pack (any tag name) with the attributes PackID and PackName and the child
// elements LeftChatBubble and RightChatBubble (mainfile, margin) and PreviewBG
// (mainfile). Tags are compared case-sensitively; other children are
// skipped, and of a repeated tag the later one counts. A missing attribute
// reads as empty, a missing child leaves its fields empty.
class BubblePackReader
{
public:
    BubblePackReader() = delete;

    // False when the bytes are not XML (the list is left alone).
    static bool readPacks(const QByteArray &fileBytes, QList<BubblePackData> *packs);
};
