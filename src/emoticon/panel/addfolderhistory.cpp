/*
 * Keeps the last picture folder in UserConfig; folder() returns it with forward slashes so that
 * remember() can compare paths.
 */
#include "panel/addfolderhistory.h"

#include "settings/userconfig.h"

QString AddFolderHistory::folder()
{
    return UserConfig::getDefaulOpenPathAddEmotionPath().replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void AddFolderHistory::remember(const QString &firstFile)
{
    const QString path = QString(firstFile).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.contains(folder()))
        return;
    // Cuts at the last separator: D:/pics/a.png is stored as D:/pics.
    int cut = firstFile.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = firstFile.lastIndexOf(QLatin1Char('\\'));
    UserConfig::setDefaulOpenPathAddEmotionPath(firstFile.left(cut));
}
