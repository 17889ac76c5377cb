/*
 * Turns the XML of a chat-bubble file into a list of pack records. readPacks() parses the bytes
 * and walks the children of the document element, and readPack() fills one record from each
 * element among them, building picture paths from bare file names.
 */
#include "skinchange/bubblepackreader.h"

#include "records/account/bubblepackdata.h"
#include "xml/xmldomreader.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

BubblePackData readPack(const QDomElement &packElement)
{
    BubblePackData pack;
    // Read before the children, since the preview path below contains it.
    pack.packId = packElement.attribute(QStringLiteral("PackID"));
    pack.packText2 = packElement.attribute(QStringLiteral("PackName"));
    const QString bubblePicture = QStringLiteral("images/Bubbles/%1");
    for (QDomNode node = packElement.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Text and comments between the elements are nodes too, but carry no attributes.
        if (!node.isElement())
            continue;
        const QDomElement part = node.toElement();
        const QString tag = part.tagName();
        const QString picture = part.attribute(QStringLiteral("mainfile"));
        if (tag == QLatin1String("LeftChatBubble")) {
            pack.leftImage = bubblePicture.arg(picture);
            pack.leftPadding = part.attribute(QStringLiteral("margin"));
        } else if (tag == QLatin1String("RightChatBubble")) {
            pack.rightImage = bubblePicture.arg(picture);
            pack.rightPadding = part.attribute(QStringLiteral("margin"));
        } else if (tag == QLatin1String("PreviewBG")) {
            // Pack "7" with mainfile "bg.png" gives "Resources/NewBubbles/7/bg.png", whereas the
            // bubble pictures of all packs share one folder.
            pack.packText1 = QStringLiteral("Resources/NewBubbles/%1/%2").arg(pack.packId, picture);
        }
    }
    return pack;
}

} // namespace

bool BubblePackReader::readPacks(const QByteArray &fileBytes, QList<BubblePackData> *packs)
{
    QDomDocument document;
    if (!XmlDomReader::setContent(&document, fileBytes, QStringLiteral("the bubble packs")))
        return false;
    const QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Packs are appended in file order, and entries already in the list stay.
        if (node.isElement())
            packs->append(readPack(node.toElement()));
    }
    return true;
}
