#include "core/emocommon.h"

#include "core/appcontext.h"
#include "core/commonfun.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QVector>

namespace {

const QLatin1String kCodeMark("/:");
const QLatin1String kTagOpening("<img src = \"");
const QLatin1String kTagEnd("/>");
const QLatin1String kSourceOpening("<img src=\"");
const QLatin1String
    kSizedAttributes("\" width=\"%1px\" height=\"%1px\" onload=\"javascript:resizeImg(this);\"");
const QLatin1String
    kSetAttributes("\" width=\"%1px\" height=\"%1px\" onload=\"javascript:ImgInit(this);\"");
const QLatin1String kPlainAttributes("\" onload=\"javascript:resizeImg(this);\"");

enum class EmoticonTable { Pictures, Names };

// A copy of one table, as the context holds it now.
QMap<QString, QString> readTable(EmoticonTable table)
{
    const AppContext *context = CommonFun::getAppContext();
    if (!context)
        return {};
    return table == EmoticonTable::Pictures ? context->getEmoticonCodeList()
                                            : context->getEmoticonNameMap();
}

// The table's codes in ascending order. An empty code would be found at the
// start of every text and a conversion would never advance, so it is left out.
QStringList codesOf(const QMap<QString, QString> &table)
{
    QStringList codes = table.keys();
    codes.removeAll(QString());
    return codes;
}

// Finds the table's codes in a text that is consumed from the front. The next
// occurrence of each code is remembered until the consumed part passes it, so
// converting a whole text costs one search per code and occurrence rather
// than one per code and step.
class CodeScanner
{
public:
    struct Hit
    {
        int code = -1; // index in the ascending code list
        int at = -1;
    };

    explicit CodeScanner(const QStringList &codes)
        : m_codes(codes)
        , m_next(codes.size(), kUnknown)
    { }

    const QString &code(int index) const { return m_codes.at(index); }

    // The code that occurs earliest at or after `from`. Among codes found at
    // the same place the last one in ascending order wins with `preferLast`
    // (so a longer code beats its prefix), otherwise the first one.
    Hit next(const QString &text, int from, bool preferLast)
    {
        Hit hit;
        for (int index = 0; index < m_codes.size(); ++index) {
            int &at = m_next[index];
            if (at == kUnknown || (at >= 0 && at < from))
                at = text.indexOf(m_codes.at(index), from);
            if (at < 0)
                continue;
            if (hit.at < 0 || at < hit.at || (at == hit.at && preferLast)) {
                hit.code = index;
                hit.at = at;
            }
        }
        return hit;
    }

private:
    static constexpr int kUnknown = -2;
    QStringList m_codes;
    QVector<int> m_next; // -1: no further occurrence
};

// Keeps a table and its scanner; a table the context replaced between two
// steps is taken over with a fresh scanner.
class TableSnapshot
{
public:
    explicit TableSnapshot(EmoticonTable table)
        : m_table(table)
        , m_values(readTable(table))
        , m_scanner(codesOf(m_values))
    { }

    void refresh()
    {
        QMap<QString, QString> fresh = readTable(m_table);
        if (fresh == m_values)
            return;
        m_values = fresh;
        m_scanner = CodeScanner(codesOf(m_values));
    }

    CodeScanner &scanner() { return m_scanner; }
    QString value(const QString &code) const { return m_values.value(code); }

private:
    EmoticonTable m_table;
    QMap<QString, QString> m_values;
    CodeScanner m_scanner;
};

QString pictureAttributes(const QString &url, bool sized, qint64 size)
{
    if (sized && size != 0)
        return QString(kSizedAttributes).arg(size);
    if (!url.contains(QLatin1String("/Resources/Emotion/")))
        return kPlainAttributes;
    int edge = 120;
    if (url.contains(QLatin1String("Resources/Emotion/keim_"))
        || url.contains(QLatin1String("Resources/Emotion/pelemoji/")))
        edge = size == 24 ? 24 : 40;
    else if (url.contains(QLatin1String("Resources/Emotion/emoji/")))
        edge = 49;
    return QString(kSetAttributes).arg(edge);
}

// Appends the text before a code and the code's picture tag.
void appendCodeTag(const QStringRef &prefix, const QString &imagePath, bool sized, qint64 size,
                   QString &result)
{
    const QString url = CommonFun::toFileUrl(QFileInfo(imagePath).absoluteFilePath());
    result += prefix;
    if (prefix.endsWith(kSourceOpening)) {
        // The code is the source of a tag already written: the rest of that
        // tag follows in the text.
        result += url;
        result += pictureAttributes(url, sized, size);
        return;
    }
    result += kTagOpening;
    result += url;
    result += pictureAttributes(url, sized, size);
    result += kTagEnd;
}

} // namespace

QString EmoCommon::codeToImagePath(QString code)
{
    if (code.isEmpty())
        return QString();
    return readTable(EmoticonTable::Pictures).value(code);
}

QString EmoCommon::imagePathToCode(QString imagePath)
{
    const QMap<QString, QString> table = readTable(EmoticonTable::Pictures);
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
        if (!entry.key().isEmpty() && entry.value() == imagePath)
            return entry.key();
    }
    return QString();
}

bool EmoCommon::containsEmoticonCode(const QString &text)
{
    const QStringList codes = codesOf(readTable(EmoticonTable::Pictures));
    for (const QString &code : codes) {
        if (text.contains(code))
            return true;
    }
    return false;
}

QString EmoCommon::codesToHtml(const QString &text, bool sized, qint64 size)
{
    // The steps of convertNextCode over one text, with positions instead of
    // copies of the remaining text.
    QString result;
    TableSnapshot table(EmoticonTable::Pictures);
    int consumed = 0;
    int nextMark = -2; // next "/:" at or after consumed; -1 none, -2 not searched yet
    for (;;) {
        table.refresh();
        if (nextMark == -2 || (nextMark >= 0 && nextMark < consumed))
            nextMark = text.indexOf(kCodeMark, consumed);
        if (nextMark < 0)
            break;
        const CodeScanner::Hit hit = table.scanner().next(text, consumed, true);
        if (hit.code < 0)
            break;
        const QString &code = table.scanner().code(hit.code);
        appendCodeTag(text.midRef(consumed, hit.at - consumed), table.value(code), sized, size,
                      result);
        consumed = hit.at + code.size();
    }
    result += text.midRef(consumed);
    return result;
}

void EmoCommon::convertNextCode(QString &remaining, int &index, QString &result, bool sized,
                                qint64 size)
{
    index = -1;
    TableSnapshot table(EmoticonTable::Pictures);
    const CodeScanner::Hit hit = remaining.contains(kCodeMark)
        ? table.scanner().next(remaining, 0, true)
        : CodeScanner::Hit();
    if (hit.code < 0) {
        result += remaining;
        remaining.clear();
        return;
    }
    const QString code = table.scanner().code(hit.code);
    index = hit.code;
    appendCodeTag(remaining.leftRef(hit.at), table.value(code), sized, size, result);
    remaining.remove(0, hit.at + code.size());
}

QString EmoCommon::htmlToCodes(QString text)
{
    QString result = text;
    QString &work = text;
    for (;;) {
        // Every round removes at least one tag from the work text, so the
        // loop ends.
        TableSnapshot table(EmoticonTable::Pictures);
        const CodeScanner::Hit hit = table.scanner().next(work, 0, true);
        if (hit.code < 0)
            break;
        const QString &code = table.scanner().code(hit.code);
        const QString direct = QString(kSourceOpening) + code + QLatin1String("\"/>");
        const QString blank = QString(kSourceOpening) + code + QLatin1String("\" />");
        const QString *tag = work.contains(direct) ? &direct
            : work.contains(blank)                 ? &blank
                                                   : nullptr;
        if (!tag)
            break;
        work.remove(*tag);
        result.replace(*tag, code);
    }
    return result;
}

QString EmoCommon::codesToNames(const QString &text)
{
    QString result;
    TableSnapshot table(EmoticonTable::Names);
    int consumed = 0;
    for (;;) {
        table.refresh();
        const CodeScanner::Hit hit = table.scanner().next(text, consumed, false);
        if (hit.code < 0)
            break;
        const QString &code = table.scanner().code(hit.code);
        result += text.midRef(consumed, hit.at - consumed);
        result += QLatin1Char('[');
        result += table.value(code);
        result += QLatin1Char(']');
        consumed = hit.at + code.size();
    }
    result += text.midRef(consumed);
    return result;
}
