/*
 * Loads HTML templates and fills in their placeholders. The path helpers name the template files,
 * text() serves a file's content from a cache shared by the whole process, and fill() works on its
 * arguments alone; filled() chains the two. The cache's mutex is held for the lookup and for the
 * insert.
 */
#include "common/favoritehtmltemplate.h"

#include "core/textfilecontent.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

const QLatin1String kTemplateFolder("Resources/Html/messageTemplate/");

struct FavoriteTemplateCache
{
    QMutex mutex;
    QHash<QString, QString> texts;
};

// A function-local static is built on the first call, and C++11 makes that first call thread-safe.
FavoriteTemplateCache &favoriteTemplateCache()
{
    static FavoriteTemplateCache cache;
    return cache;
}

} // namespace

QString FavoriteHtmlTemplate::text(const QString &path)
{
    FavoriteTemplateCache &cache = favoriteTemplateCache();
    {
        QMutexLocker lock(&cache.mutex);
        const QString kept = cache.texts.value(path);
        // Empty can stand for "not cached" because text() never inserts an empty text.
        if (!kept.isEmpty())
            return kept;
    }
    // Read outside the lock: two first uses at once both read the same file.
    const QString read = TextFileContent(path).text();
    if (read.isEmpty())
        return QString();
    QMutexLocker lock(&cache.mutex);
    cache.texts.insert(path, read);
    return read;
}

// Example: "a@b@Text@c" with "@Text@" -> "X". "@b@" has no value, so its closing "@" at 3 becomes
// the next opening one; "@Text@" matches, "a@b" and "X" are appended, and the tail "c" follows:
// "a@bXc".
QString FavoriteHtmlTemplate::fill(const QString &templateText, const Values &values)
{
    if (values.isEmpty())
        return templateText;
    QString result;
    result.reserve(templateText.size());
    const QChar at(QLatin1Char('@'));
    int copied = 0; // templateText[0, copied) is already in result
    int open = templateText.indexOf(at);
    while (open >= 0) {
        const int close = templateText.indexOf(at, open + 1);
        // A last "@" without a partner ends the search; the append after the loop copies it with
        // the tail.
        if (close < 0)
            break;
        const auto found = values.constFind(templateText.mid(open, close - open + 1));
        if (found == values.constEnd()) {
            // Not a placeholder: the closing "@" may open the next one.
            open = close;
            continue;
        }
        result.append(templateText.midRef(copied, open - copied));
        result.append(found.value());
        copied = close + 1;
        open = templateText.indexOf(at, copied);
    }
    result.append(templateText.midRef(copied));
    return result;
}

QString FavoriteHtmlTemplate::filled(const QString &path, const Values &values)
{
    return fill(text(path), values);
}

QString FavoriteHtmlTemplate::messageFavoritePath()
{
    return kTemplateFolder + QLatin1String("Message_Favorite.html");
}

QString FavoriteHtmlTemplate::favoriteFilePath()
{
    return kTemplateFolder + QLatin1String("FavoriteFile.html");
}

QString FavoriteHtmlTemplate::dynamicFavoritePath()
{
    return kTemplateFolder + QLatin1String("Dynamic_Favorite.html");
}

QString FavoriteHtmlTemplate::dynamicCommentPath()
{
    return kTemplateFolder + QLatin1String("Dynamic_comment.html");
}

void FavoriteHtmlTemplate::clearCache()
{
    FavoriteTemplateCache &cache = favoriteTemplateCache();
    QMutexLocker lock(&cache.mutex);
    cache.texts.clear();
}
