/*
 * Converts text to pinyin by way of its GBK bytes. ASCII bytes pass through, while a two-byte
 * character in the GB2312 area becomes a numeric code that is looked up in a sorted table of code
 * spans. Full pinyin encodes the text in one go; initials encode it character by character and
 * keep one letter of each syllable.
 */
#include "pinyin/cchcharactertopp.h"

#include "pinyin/pinyintable.h"

#include <QTextCodec>

#include <algorithm>

namespace {

QByteArray toGbk(const QString &text)
{
    // Looked up once and kept. Without a GBK codec the bytes are empty, and both conversions
    // return an empty text.
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec ? codec->fromUnicode(text) : QByteArray();
}

bool isGb2312Pair(unsigned char lead, unsigned char trail)
{
    return lead >= 0xA1 && trail >= 0xA1;
}

unsigned codeOf(unsigned char lead, unsigned char trail)
{
    // Zone and position are each the byte less 160, and 160 x 100 + 160 = 16160. Bytes B0 A1 (176,
    // 161) give 17600 + 161 - 16160 = 1601: zone 16, position 1.
    return unsigned(lead) * 100 + trail - 16160;
}

} // namespace

QByteArray pinyinSyllableForCode(unsigned code)
{
    using PinyinTable::Span;
    const Span *end = PinyinTable::spans + PinyinTable::spanCount;
    // Finds the first span that starts after the code, so the one before it is the only candidate.
    // This needs the spans sorted by `first` and free of overlaps.
    const Span *span
        = std::upper_bound(PinyinTable::spans, end, code,
                           [](unsigned c, const Span &s) { return c < unsigned(s.first); });
    if (span == PinyinTable::spans)
        return QByteArrayLiteral("?");
    --span;
    // The code lies in a gap between two spans.
    if (code > unsigned(span->last))
        return QByteArrayLiteral("?");
    return QByteArray(PinyinTable::syllables[span->syllable]);
}

CChCharacterToPP *CChCharacterToPP::instance()
{
    static CChCharacterToPP converter;
    return &converter;
}

CChCharacterToPP::~CChCharacterToPP() = default;

QString CChCharacterToPP::toPinyin(const QString &text, bool firstCharOnly)
{
    if (text.isEmpty())
        return QString();
    // A surrogate pair is kept whole, as half of one cannot be encoded.
    const QByteArray bytes
        = toGbk(firstCharOnly ? text.left(text.at(0).isHighSurrogate() ? 2 : 1) : text);
    QByteArray out;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes.at(i));
        if (lead < 0x80) {
            out += char(lead);
            continue;
        }
        if (i + 1 >= bytes.size())
            break;
        // The trail byte is consumed even when the pair is outside GB2312, so it is never read as
        // a character of its own; such a pair adds nothing.
        const auto trail = static_cast<unsigned char>(bytes.at(++i));
        if (isGb2312Pair(lead, trail))
            out += pinyinSyllableForCode(codeOf(lead, trail));
    }
    return QString::fromLatin1(out).toLower();
}

QString CChCharacterToPP::toPinyinInitials(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // A character outside the BMP is one character of two UTF-16 units.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = toGbk(text.mid(i, length));
        // Together with the loop's own step this moves past the low surrogate.
        i += length - 1;
        if (bytes.isEmpty())
            continue;
        const auto lead = static_cast<unsigned char>(bytes.at(0));
        if (lead >= 0x80) {
            if (bytes.size() >= 2 && isGb2312Pair(lead, static_cast<unsigned char>(bytes.at(1))))
                out += QChar::fromLatin1(pinyinSyllableForCode(
                                             codeOf(lead, static_cast<unsigned char>(bytes.at(1))))
                                             .at(0))
                           .toLower();
        } else {
            out += QChar::fromLatin1(char(lead)).toLower();
        }
    }
    return out;
}
