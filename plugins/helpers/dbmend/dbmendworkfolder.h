#pragma once

#include <QString>

// The folder a repair works in: ".dbmend-XXXXXX" beside the file, so that
// the final rename stays on one file system; owner-only, held by an advisory
// lock for as long as its repair lives, and removed with what it holds when
// it goes. One that no repair holds is what a killed repair left (copies of
// the user's file): removeLeftovers() removes those, and only those whose
// every entry is a file a repair makes.
class DbMendWorkFolder
{
public:
    explicit DbMendWorkFolder(const QString &besideFile);
    ~DbMendWorkFolder();
    DbMendWorkFolder(const DbMendWorkFolder &) = delete;
    DbMendWorkFolder &operator=(const DbMendWorkFolder &) = delete;

    // False when the folder could not be made.
    bool isMade() const { return m_descriptor >= 0; }
    QString path() const { return m_path; }

    // Removes the working folders in `folder` that no repair holds; returns
    // how many went.
    static int removeLeftovers(const QString &folder);

private:
    QString m_path;
    int m_descriptor = -1;
};
