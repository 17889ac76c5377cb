#pragma once

#include <QString>

// How every opener makes a database file that is not there yet: the folder
// with its parents, then an empty file readable and writable by its owner
// only (0600, whatever the umask), before anything is written into it.
// SQLite gives its journal files the mode of the database file. An existing
// file is left as it is.
class DBEmptyFile
{
public:
    // True when `filePath` exists afterwards (made now or already there).
    static bool ensure(const QString &dirPath, const QString &filePath);
};
