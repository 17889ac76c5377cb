// CommonFun: message bodies from the editor's HTML, and emoji between their
// characters and the service's emoji codes.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "records/account/sysuidata.h"
#include "records/messages/messagedata.h"
#include "xml/xmldomreader.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

// Prepares message text in both directions. The editor's HTML is cut to its paragraphs, its runs
// of blanks are protected and its addresses become links in the skin's colour. Emoji codes and
// characters are exchanged through two tables of the application context, one from code to number
// and one from number to code. Without a context both tables are empty and the message content
// keeps its text.
const QLatin1String kLinkColourGreen("#34BB9C");

QMap<QString, int> emojiCodeMap()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getEmojiCodeMap() : QMap<QString, int>();
}

QMap<int, QString> emojiCodeNameMap()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getCodeNameMap() : QMap<int, QString>();
}

// The anchors' attribute text in the current skin's link colour.
QString linkAttributes()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    const QString colour = skin.themeTitle == QLatin1String("ThemeGreen")
            || skin.themeTitle == QLatin1String("ThemeGrey")
        ? QString(kLinkColourGreen)
        : skin.color4;
    // The values stand in double quotes because linkifyUrls puts this text into an anchor whose
    // own attributes use single quotes.
    return QStringLiteral("style=\"color: %1;\" class=\"UNITECLASS\"").arg(colour);
}

// Keeps the editor's runs of blanks: the text of every span of the document's
// paragraphs is written with non-breaking space pairs wherever it occurs.
void keepSpanBlanks(const QString &document, QString &result)
{
    QDomDocument dom;
    // If the HTML cannot be read as XML, the result simply keeps its blanks as they are.
    if (!XmlDomReader::setContent(&dom, document, QStringLiteral("the message HTML")))
        return;
    QDomElement paragraph = dom.firstChildElement(QStringLiteral("html"))
                                .firstChildElement(QStringLiteral("body"))
                                .firstChildElement(QStringLiteral("p"));
    // The walk starts at the first "p" but then takes every following sibling element, whatever
    // its name.
    for (; !paragraph.isNull(); paragraph = paragraph.nextSiblingElement()) {
        const QDomNodeList children = paragraph.childNodes();
        for (int i = 0; i < children.size(); ++i) {
            const QDomNode child = children.at(i);
            if (child.nodeName() != QLatin1String("span"))
                continue;
            // Only the span's first child is read; if that is an element and not text, its value
            // is empty and nothing is replaced.
            const QString text = child.firstChild().nodeValue();
            QString converted = text;
            CommonFun::spacesToNbsp(converted);
            if (converted != text)
                result.replace(text, converted);
        }
    }
}

bool isEmojiBodyType(int contentType)
{
    return contentType == 1 || contentType == 2 || contentType == 4 || contentType == 36;
}

} // namespace

QString CommonFun::buildMessageHtml(const QString &html, bool plain)
{
    QString result = html;
    if (plain) {
        spacesToNbsp(result);
    } else {
        const int first = html.indexOf(QLatin1String("<p"));
        const int last = html.lastIndexOf(QLatin1String("</p>"));
        // The 4 takes in the closing tag: in "x<p>hi</p>y" first is 1 and last is 6, so 9
        // characters from 1 on give "<p>hi</p>". Without both tags the whole HTML stays.
        if (first >= 0 && last >= 0)
            result = html.mid(first, last + 4 - first);
        // The full HTML is parsed, since the search for spans starts at the html element, while
        // the replacements go into the cut result.
        keepSpanBlanks(html, result);
    }
    // Links come last, when blanks may already be non-breaking pairs; linkifyUrls lets such a pair
    // end an address.
    linkifyUrls(result, linkAttributes());
    return result;
}

void CommonFun::htmlToPlainText(QString &text)
{
    // HTML would collapse a run of blanks into one. As non-breaking spaces they survive setHtml,
    // and toPlainText turns them back into ordinary blanks.
    text.replace(QLatin1String("  "), QLatin1String("&nbsp;&nbsp;"));
    QTextDocument document;
    document.setHtml(text);
    text = document.toPlainText();
}

void CommonFun::emojiCodesToText(MessageData *message)
{
    if (!message)
        return;
    static const QRegularExpression pattern(QStringLiteral("/:ej[a-zA-Z0-9]+:"));
    // This is a reference to the message's own content, so the content may be assigned only after
    // the last piece has been copied from it.
    const QString &body = message->content;
    const QMap<QString, int> codes = emojiCodeMap();
    QString result;
    int copied = 0;
    bool matched = false;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(body);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        matched = true;
        const int at = match.capturedStart();
        const int end = match.capturedEnd();
        result += body.midRef(copied, at - copied);
        copied = end;
        const auto code = codes.constFind(match.captured());
        // Zero stands for an unknown code. A negative table value becomes a huge unsigned number
        // and is caught by the upper limit below.
        const uint codePoint = code == codes.cend() ? 0 : uint(code.value());
        // An unknown code, or one mapped to no character, keeps its text.
        if (codePoint == 0 || codePoint > 0x10FFFF
            || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            result += body.midRef(at, end - at);
        } else if (codePoint <= 0xFFFF) {
            result += QChar(ushort(codePoint));
        } else {
            ushort high = 0;
            ushort low = 0;
            toSurrogatePair(codePoint, high, low);
            result += QChar(high);
            result += QChar(low);
        }
    }
    if (!matched)
        return;
    result += body.midRef(copied);
    message->content = result;
}

bool CommonFun::emojiToCodes(MessageData *message)
{
    // Returning false means the message was left untouched, which also holds for body types
    // outside the accepted set.
    if (!message || message->content.isEmpty() || !isEmojiBodyType(message->subtp))
        return false;
    const QString &body = message->content;
    const QMap<int, QString> names = emojiCodeNameMap();
    QString result;
    result.reserve(body.size());
    bool replaced = false;
    const int size = body.size();
    for (int i = 0; i < size; ++i) {
        const ushort unit = body.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size
            && QChar::isLowSurrogate(body.at(i + 1).unicode())) {
            const int codePoint = int(QChar::surrogateToUcs4(unit, body.at(i + 1).unicode()));
            // Pairs below 0x1D000 are not looked up and stay as characters.
            const auto name = codePoint >= 0x1D000 ? names.constFind(codePoint) : names.cend();
            if (name != names.cend()) {
                result += name.value();
                replaced = true;
                // Steps over the low half, which the name has already replaced.
                ++i;
                continue;
            }
        } else if (unit >= 0x2100 && unit <= 0x27FF && unit != 0x263B) {
            // The character 0x263B never gets here and stays as it is, even if the table names it.
            const auto name = names.constFind(int(unit));
            if (name != names.cend()) {
                result += name.value();
                replaced = true;
                continue;
            }
        }
        // A pair without a name is copied in two rounds, first its high half here and then its low
        // half, which matches neither branch.
        result += QChar(unit);
    }
    if (replaced)
        message->content = result;
    return replaced;
}

// Expects a code point above 0xFFFF, which emojiCodesToText checks beforehand. Subtracting 64 from
// the upper bits takes off 0x10000: for 0x1F600 they are 125, leaving 61, so high is 0xD83D, and
// the low ten bits 0x200 make low 0xDE00.
void CommonFun::toSurrogatePair(uint codePoint, ushort &high, ushort &low)
{
    high = ushort(0xD800 | (((codePoint >> 10) - 64) & 0x3FF));
    low = ushort(0xDC00 | (codePoint & 0x3FF));
}

bool CommonFun::hasCodeName(int codePoint)
{
    // The range limits of emojiToCodes do not apply here, so a true answer does not promise that
    // it replaces the character.
    return emojiCodeNameMap().contains(codePoint);
}

bool CommonFun::hasEmojiCode(const QString &code)
{
    return emojiCodeMap().contains(code);
}
