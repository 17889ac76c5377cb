#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Writes a zip pack: a folder with its sub-folders, or a list of files side by
// side. The caller fills the members, calls one operation and destroys the
// object, which sets the process's current folder back to where it was.
// Archives are opened by their path as text (names are UTF-8 here).
class PackZip : public QObject
{
    Q_OBJECT

public:
    PackZip();
    ~PackZip() override;

    // destination + the folder's name + ".zip". True when the archive is
    // complete; a failed pack leaves the file that stood there before.
    bool zipFolder();
    // The archive at destination; entries carry only the files' names.
    bool zipFiles();

    // Links to folders are not followed, nor folders more than 32 deep.
    void collectFiles(const QString &folder);
    static QString zipSizeText(int bytes);

    QString m_savedFolder;
    QStringList m_fileList;
    QString m_sourceFolder;
    QString m_destination;
    QString m_zipPath;
    QString m_zipName;

signals:
    void ZipEnd(QString fileresult);
    void ZipError();
    void Status(int percent);

private:
    void collectFilesBelow(const QString &folder, int depth);
    bool writeArchive(const QStringList &entryNames);
    bool fail();
};
