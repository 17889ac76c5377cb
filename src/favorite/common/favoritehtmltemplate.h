#pragma once

#include <QHash>
#include <QString>

// The favourites' HTML templates: text files under "Resources/Html/messageTemplate/"
// with placeholders written between two "@" ("@Text@", "@FILE_NAME@").
//
// text() reads a template once per process and keeps it; a template that could
// not be read (missing or empty) is read again at the next use. fill() puts the
// values in in one pass over the template: a value is never scanned again, so a
// name or message that itself holds "@Text@" stays as it is, and a placeholder
// without a value is left in place.
class FavoriteHtmlTemplate
{
public:
    // Placeholder with both "@" ("@Text@") -> the text that replaces it.
    using Values = QHash<QString, QString>;

    // The template's text, read as UTF-8 (a relative path from the working
    // directory, else from the program's directory); empty when it cannot be read.
    static QString text(const QString &path);

    // The template text with every placeholder that has a value replaced.
    static QString fill(const QString &templateText, const Values &values);

    // fill() of text(path).
    static QString filled(const QString &path, const Values &values);

    // The favourites' own templates.
    static QString messageFavoritePath(); // Message_Favorite.html, "@Text@"
    static QString favoriteFilePath(); // FavoriteFile.html, the file card
    static QString dynamicFavoritePath(); // Dynamic_Favorite.html, a feed post
    static QString dynamicCommentPath(); // Dynamic_comment.html, a feed comment

    // Forgets every template read so far (tests that rewrite a template file).
    static void clearCache();
};
