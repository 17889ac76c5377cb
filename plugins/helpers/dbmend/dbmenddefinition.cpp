/*
 * Sorts the SQL text of a schema entry into a kind by its shape alone, without compiling it. The
 * text first passes through a splitter, which must yield exactly one statement with nothing but
 * whitespace left over. The leading keywords of that statement then pick the kind, and whatever
 * matches no known pattern falls through to Other.
 */
#include "dbmenddefinition.h"

#include <QChar>
#include <QList>

#include <sqlite3.h>

namespace {

// Cuts SQL text into single statements: at a ";" outside quotes and comments
// that completes one (a trigger's body holds several).
class StatementSplitter
{
public:
    void feed(const QByteArray &text, QList<QByteArray> *statements)
    {
        for (const char c : text) {
            m_pending += c;
            if (m_lineComment) {
                m_lineComment = c != '\n';
            } else if (m_blockComment) {
                m_blockComment = !(c == '/' && m_pending.endsWith("*/"));
            } else if (m_quote) {
                // A doubled quote needs no case of its own: in 'it''s' the second quote closes the
                // string and the third opens it again, so a ";" further on is still inside quotes.
                if (c == m_quote)
                    m_quote = 0;
            } else if (c == '\'' || c == '"' || c == '`') {
                m_quote = c;
            } else if (c == '[') {
                m_quote = ']';
            } else if (c == '-' && m_pending.endsWith("--")) {
                m_lineComment = true;
            } else if (c == '*' && m_pending.endsWith("/*")) {
                m_blockComment = true;
            } else if (c == ';' && sqlite3_complete(m_pending.constData())) {
                // sqlite3_complete stays false within a trigger's body until the ";" after END, so
                // the inner semicolons don't cut it.
                statements->append(m_pending);
                m_pending.clear();
            }
        }
    }
    // What is left: a comment, or a statement cut short.
    QByteArray rest() const { return m_pending; }

private:
    // Holds the text since the last cut, comments included; it and the flags below carry over
    // between calls to feed.
    QByteArray m_pending;
    char m_quote = 0;
    bool m_lineComment = false;
    bool m_blockComment = false;
};

// The statement's first words, upper case, comments and quotes left out.
QList<QByteArray> leadingWords(const QByteArray &statement, int count)
{
    QList<QByteArray> words;
    QByteArray word;
    int i = 0;
    while (i < statement.size() && words.size() < count) {
        const char c = statement.at(i);
        if (statement.mid(i, 2) == "--") {
            const int end = statement.indexOf('\n', i);
            i = end < 0 ? statement.size() : end + 1;
        } else if (statement.mid(i, 2) == "/*") {
            const int end = statement.indexOf("*/", i + 2);
            i = end < 0 ? statement.size() : end + 2;
        } else if (QChar::isLetterOrNumber(uchar(c)) || c == '_') {
            word += char(QChar::toUpper(uchar(c)));
            ++i;
            continue;
        } else {
            ++i;
        }
        if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
        if (c == '"' || c == '\'' || c == '`' || c == '[' || c == '(')
            break; // a name or a list follows: the words that count are read
    }
    if (!word.isEmpty() && words.size() < count)
        words.append(word);
    return words;
}

} // namespace

DbMendDefinition::Kind DbMendDefinition::kindOf(const QByteArray &text)
{
    StatementSplitter splitter;
    QList<QByteArray> statements;
    // The added ";" completes a definition stored without one; inside an unclosed quote or comment
    // it completes nothing, and the result is Other.
    splitter.feed(text + ";\n", &statements);
    if (statements.size() != 1 || !splitter.rest().trimmed().isEmpty())
        return Other;
    QList<QByteArray> words = leadingWords(statements.first(), 3);
    if (words.value(0) != "CREATE")
        return Other;
    // CREATE UNIQUE INDEX becomes CREATE INDEX, so the kind is at position 1 either way.
    if (words.value(1) == "UNIQUE")
        words.removeAt(1);
    const QByteArray what = words.value(1);
    if (what == "TABLE")
        return Table;
    if (what == "INDEX" || what == "VIEW" || what == "TRIGGER")
        return Late;
    if (what == "VIRTUAL" && words.value(2) == "TABLE")
        return Virtual;
    return Other; // temporary tables among them
}
