/*
 * Writes files through QSaveFile and flushes explicitly before the commit, so that a failed last
 * write is noticed while the new file can still be discarded.
 */
#include "core/wholefilecommit.h"

#include <QSaveFile>

bool commitWholeFile(QSaveFile &file)
{
    if (!file.isOpen())
        return false;
    // Once commit() has renamed the file, the old content could not be brought back.
    if (!file.flush()) {
        file.cancelWriting();
        file.commit(); // discards the new file
        return false;
    }
    return file.commit();
}

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit(); // discards the new file
        return false;
    }
    return commitWholeFile(file);
}
