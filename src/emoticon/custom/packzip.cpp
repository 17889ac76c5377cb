/*
 * Packs a folder or a given list of files into a zip archive and reports progress, success or
 * failure through signals. Both entry points settle the archive's name and path, pair each file
 * with its name inside the archive and hand over to one writer. The writer builds the archive in a
 * save file and commits it last, so the end signal means that the finished file is in place.
 */
#include "custom/packzip.h"

#include "core/wholefilecommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

namespace {

constexpr qint64 kPackCopyBlock = 64 * 1024;
constexpr int kPackMemoryLevel = 8;
// Folders deeper than this under the packed one are left out: a pack of
// pictures is a folder or two deep.
constexpr int kPackFolderDepth = 32;

// Copies the file into the open entry; false when the entry refuses bytes.
bool copyFileIntoEntry(QFile &source, QuaZipFile &entry)
{
    QByteArray block;
    while (!source.atEnd()) {
        // An empty block is a failure only if the file reports an error. A short write also fails
        // the pack, since the entry would be cut off.
        block = source.read(kPackCopyBlock);
        if (block.isEmpty() && source.error() != QFile::NoError)
            return false;
        if (entry.write(block) != block.size())
            return false;
    }
    return entry.getZipError() == ZIP_OK;
}

void printPackLine(const QString &line)
{
    QTextStream out(stdout);
    out << line.toLatin1() << '\n';
}

} // namespace

PackZip::PackZip()
    : m_savedFolder(QDir::currentPath())
{
}

PackZip::~PackZip()
{
    QDir::setCurrent(m_savedFolder);
}

bool PackZip::fail()
{
    emit ZipError();
    QDir::setCurrent(m_savedFolder);
    return false;
}

// Both folders have to end with a slash. For the source "/x/cats/" the archive is cats.zip, and
// /x/cats/sub/a.png is stored as sub/a.png.
bool PackZip::zipFolder()
{
    const QString slash = QStringLiteral("/");
    if (!m_sourceFolder.contains(slash) || !m_sourceFolder.endsWith(slash)
        || !m_destination.contains(slash) || !m_destination.endsWith(slash))
        return fail();
    const QString folderName = QDir(m_sourceFolder).dirName();
    // Set before collecting, because collectFilesBelow skips files of this name; otherwise an
    // earlier archive in the source folder would be packed into the new one.
    m_zipName = folderName + QLatin1String(".zip");
    m_zipPath = m_destination + m_zipName;
    m_fileList.clear();
    collectFiles(m_sourceFolder);
    if (m_fileList.isEmpty()) {
        emit ZipError();
        return false;
    }
    QStringList names;
    // The collected paths are absolute, so the source folder has to be absolute too for its prefix
    // to be removed.
    for (QString name : qAsConst(m_fileList))
        names.append(name.remove(m_sourceFolder));
    return writeArchive(names);
}

// Here m_destination is the archive's full path, not a folder. Entries keep only the part after
// the last slash, so the archive is flat.
bool PackZip::zipFiles()
{
    m_zipName = m_destination.mid(m_destination.lastIndexOf(QLatin1Char('/')) + 1);
    m_zipPath = m_destination;
    if (m_fileList.isEmpty()) {
        emit ZipError();
        return false;
    }
    QStringList names;
    for (const QString &path : qAsConst(m_fileList))
        names.append(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    return writeArchive(names);
}

// Name i belongs to file i of m_fileList, so both lists need the same length and order.
bool PackZip::writeArchive(const QStringList &entryNames)
{
    // Written beside the destination and put in its place only when complete:
    // a failed pack leaves whatever stood there before.
    QSaveFile target(m_zipPath);
    if (!target.open(QIODevice::WriteOnly))
        return fail();
    QuaZip archive(&target);
    // QuaZip would otherwise close the device with the archive, but a QSaveFile has to stay open
    // until it is committed.
    archive.setAutoClose(false);
    if (!archive.open(QuaZip::mdCreate))
        return fail();
    const int count = m_fileList.size();
    for (int i = 0; i < count; ++i) {
        const QString &path = m_fileList.at(i);
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly)) {
            archive.close();
            return fail();
        }
        QuaZipFile entry(&archive);
        const QuaZipNewInfo info(entryNames.at(i), path);
        // The negative window size asks zlib for raw deflate data without its own header, as zip
        // entries require.
        if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                        false, -MAX_WBITS, kPackMemoryLevel, Z_DEFAULT_STRATEGY)) {
            archive.close();
            return fail();
        }
        const bool copied = copyFileIntoEntry(source, entry);
        // Closing flushes the remaining compressed data and can fail itself, so the error is
        // checked again afterwards.
        entry.close();
        if (!copied || entry.getZipError() != ZIP_OK) {
            archive.close();
            return fail();
        }
        source.close();
        // Counts the files before this one: four files report 0, 25, 50 and 75, and 100 follows
        // only after the commit.
        const double progress = double(i) * 100 / count;
        emit Status(int(progress));
        printPackLine(QStringLiteral("Status. %1% %2 %3")
                      .arg(progress)
                      .arg(entryNames.at(i), zipSizeText(int(QFileInfo(path).size()))));
    }
    // The central directory is written on close: without it the file is no archive.
    archive.close();
    if (archive.getZipError() != ZIP_OK || !commitWholeFile(target))
        return fail();
    printPackLine(QStringLiteral("End file %1 %2")
                  .arg(m_zipPath, zipSizeText(int(QFileInfo(m_zipPath).size()))));
    emit Status(100);
    emit ZipEnd(m_zipPath);
    return true;
}

void PackZip::collectFiles(const QString &folder)
{
    collectFilesBelow(folder, 0);
}

void PackZip::collectFilesBelow(const QString &folder, int depth)
{
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // A link to a folder may lead back up into this one, round and round.
            if (entry.fileName() != QLatin1String(".") && entry.fileName() != QLatin1String("..")
                && !entry.isSymLink() && depth < kPackFolderDepth)
                collectFilesBelow(entry.absoluteFilePath(), depth + 1);
        } else if (entry.isFile() && entry.fileName() != m_zipName) {
            m_fileList.append(entry.absoluteFilePath());
        }
    }
}

// Whole units, rounded down, except that 1 to 1023 bytes count as 1 Kb. 500 gives "Kb.1", 1048576
// still "Kb.1024", and 3000000 gives 2929 Kb and so "MB.2".
QString PackZip::zipSizeText(int bytes)
{
    const int kb = bytes / 1024;
    if (bytes > 0 && kb == 0)
        return QStringLiteral("Kb.%1").arg(1);
    if (kb <= 1024)
        return QStringLiteral("Kb.%1").arg(kb);
    const int mb = kb / 1024;
    if (mb < 1025)
        return QStringLiteral("MB.%1").arg(double(mb), 0, 'g');
    return QStringLiteral("GB.1+");
}
