#pragma once

#include <QObject>
#include <QString>

// Conversions between the built-in emoticons' codes ("/:...") in message texts
// and their picture tags or bracketed names. Never instantiated and keeps no
// state: every step reads the emoticon tables afresh from the application
// context, so a table the loader replaces takes effect at once. Codes compare
// case-sensitively; an empty code in a table is ignored.
//
// No conversion escapes the text around the codes: callers holding plain text
// from outside escape it first (QString::toHtmlEscaped).
class EmoCommon : public QObject
{
    Q_OBJECT

public:
    // The picture path stored for the code; empty for an unknown code.
    static QString codeToImagePath(QString code);
    // The first code, in ascending order, whose stored path equals the path.
    static QString imagePathToCode(QString imagePath);
    static bool containsEmoticonCode(const QString &text);

    // Every code becomes a picture tag with a file URL. With `sized` and a
    // non-zero size every picture gets that size; otherwise the size follows
    // the picture's set. A code standing right after "<img src=\"" only gets
    // its URL and attributes. Where codes share a prefix the longest wins.
    static QString codesToHtml(const QString &text, bool sized, qint64 size);
    // One step of codesToHtml: converts the next code of `remaining` and
    // appends everything up to and including its tag to `result`. `index` is
    // -1 when no code was left (the rest of `remaining` then moves to `result`).
    static void convertNextCode(QString &remaining, int &index, QString &result, bool sized,
                                qint64 size);
    // Picture tags whose source is a code itself become the code again, until
    // the first code that does not stand in such a tag.
    static QString htmlToCodes(QString text);
    // Every code becomes "[name]". Where codes share a prefix the shortest
    // wins.
    static QString codesToNames(const QString &text);

private:
    EmoCommon() = delete;
};
