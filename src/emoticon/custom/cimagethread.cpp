/*
 * Runs one emoticon-group job on a worker thread and reports the outcome by signals. The caller
 * passes the group through setParam, then calls one job method, which stores its arguments under
 * m_mutex and starts the thread; run() then picks the worker method by job number. Workers edit
 * the group's list file under a lock from GroupFileLocks. Adding and importing both check and
 * store pictures one at a time, send them out in batches, and write the list in finishAdd. An
 * object serves a single job, because it deletes itself when its thread ends.
 */
#include "custom/cimagethread.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "custom/emoticongroupfile.h"
#include "custom/emoticonlog.h"
#include "custom/emoticonpaths.h"
#include "custom/groupfilelocks.h"
#include "custom/imageexportdialog.h"
#include "custom/packzip.h"
#include "custom/zipentryguard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace {

// These numbers travel from startJob through m_job to the switch in run(); a number without a case
// there ends the thread with no work done and no result signal.
enum WorkerJob {
    WorkerJobAdd = 0,
    WorkerJobImport = 1,
    WorkerJobExport = 2,
    WorkerJobDelete = 4,
    WorkerJobMoveToFirst = 6,
    WorkerJobMoveToGroup = 7,
    WorkerJobDeleteCloud = 8,
    WorkerJobUpdateCloud = 9,
    WorkerJobAppendCloud = 10,
    WorkerJobResetCloud = 11,
    WorkerJobResetPromotion = 12,
};

constexpr int kImportReadBlock = 64 * 1024;

// Lower case only, so a suffix must be lowered before it is looked up. Only the import filters by
// this list.
const QStringList kImportSuffixes = { QStringLiteral("gif"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                      QStringLiteral("png"), QStringLiteral("ico") };

// "x.png" -> "png"; the text after the last dot of the name.
QString suffixAfterLastDot(const QString &path)
{
    // The folder part is dropped first, so a dot in a folder name is not mistaken for a suffix:
    // "a.b/pic" gives an empty string.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// A zip entry's name after its last "/" or "\".
QString entryBaseName(const QString &entryName)
{
    // lastIndexOf gives -1 when a separator is absent, so the larger index is the later separator.
    // For "a/b\c.png" the indexes are 1 and 3, and mid(4) gives "c.png"; with neither, mid(0)
    // keeps the whole name.
    const int separator
        = qMax(entryName.lastIndexOf(QLatin1Char('/')), entryName.lastIndexOf(QLatin1Char('\\')));
    return entryName.mid(separator + 1);
}

// Takes from `left` what checking the picture at `path` decodes (its
// content's format decides, whatever its suffix says). False, taking
// nothing, when that is more than is left.
bool takeDecodeBudget(const QString &path, BoundedImageReader::Origin origin, qint64 *left)
{
    // A negative size counts as 0; subtracting it would otherwise make the budget grow.
    const qint64 cost = qMax<qint64>(0, BoundedImageReader::decodedBytes(path, origin));
    // A cost equal to what is left still fits. With 100 left, a cost of 100 passes and leaves 0,
    // while 101 is turned down and leaves 100 for smaller pictures that follow.
    if (cost > *left)
        return false;
    *left -= cost;
    return true;
}

} // namespace

CImageThread::CImageThread(QObject *parent)
    : QThread(parent)
{
    // A queued connection can carry this list type from the worker to another thread only once it
    // is registered under its name.
    qRegisterMetaType<QList<GIFEMOTICON>>("QList<GIFEMOTICON>");
    connect(this, &QThread::finished, this, &CImageThread::slot_threadFinished);
}

// Runs through the event loop of the thread that created the object, as that is where the object
// lives. The object must therefore be created with new, and callers must not use it after its job
// has ended.
void CImageThread::slot_threadFinished()
{
    deleteLater();
}

// Must come before the job method, since that starts the thread at once and the worker reads these
// fields.
void CImageThread::setParam(const QString &group, const QString &groupFile,
                            const QString &groupFolder, int existingCount,
                            const QStringList &existingNames)
{
    QMutexLocker locker(&m_mutex);
    m_group = group;
    m_groupFile = groupFile;
    m_groupFolder = groupFolder;
    m_existingCount = existingCount;
    m_existingNames = existingNames;
}

// Takes no lock itself: the callers hold m_mutex while they store arguments and call this. run()
// takes the same mutex first, so the worker cannot read the job before the caller has let go.
// start() does nothing on a thread that is already running.
void CImageThread::startJob(int job)
{
    m_job = job;
    start(QThread::InheritPriority);
}

void CImageThread::addEmo(const QStringList &files)
{
    QMutexLocker locker(&m_mutex);
    m_sourceFiles = files;
    startJob(WorkerJobAdd);
}

void CImageThread::importEmo(const QString &zipPath, const QString &prefix)
{
    QMutexLocker locker(&m_mutex);
    m_zipPath = zipPath;
    m_importPrefix = prefix;
    startJob(WorkerJobImport);
}

// Creates and shows a dialog, so it has to be called on the GUI thread.
void CImageThread::imageExport(const QString &exportPath)
{
    auto *dialog = new ImageExportDialog;
    dialog->show();
    // Connected before the job starts, so even a very quick export cannot finish before the dialog
    // is listening.
    connect(this, &CImageThread::signal_imageExportFinished, dialog,
            &ImageExportDialog::slot_imageExportFinished);
    QMutexLocker locker(&m_mutex);
    m_exportPath = exportPath;
    startJob(WorkerJobExport);
}

void CImageThread::deleteEmo(const QString &picturePath)
{
    QMutexLocker locker(&m_mutex);
    m_picturePath = picturePath;
    startJob(WorkerJobDelete);
}

void CImageThread::moveEmoToFirst(const QString &picturePath)
{
    QMutexLocker locker(&m_mutex);
    m_picturePath = picturePath;
    startJob(WorkerJobMoveToFirst);
}

// For this job the names given to setParam are compared with the target folder's files, so they
// must be those of the target group.
void CImageThread::moveToGroup(const QString &targetGroup, const QString &targetFolder,
                               const QString &picturePath, const QString &targetGroupFile)
{
    QMutexLocker locker(&m_mutex);
    m_targetGroup = targetGroup;
    m_targetFolder = targetFolder;
    m_picturePath = picturePath;
    m_targetGroupFile = targetGroupFile;
    startJob(WorkerJobMoveToGroup);
}

void CImageThread::deleteCloudEmo(const QStringList &requestIds, const QString &version)
{
    QMutexLocker locker(&m_mutex);
    m_requestIds = requestIds;
    m_version = version;
    startJob(WorkerJobDeleteCloud);
}

void CImageThread::updateCloudEmo(const QList<GIFEMOTICON> &entries, const QString &version)
{
    QMutexLocker locker(&m_mutex);
    m_entries = entries;
    m_version = version;
    startJob(WorkerJobUpdateCloud);
}

void CImageThread::appendCloudEmo(const QList<GIFEMOTICON> &entries, const QString &version)
{
    QMutexLocker locker(&m_mutex);
    m_entries = entries;
    m_version = version;
    startJob(WorkerJobAppendCloud);
}

// Replaces the group's whole list with these entries; an empty list leaves the file untouched and
// sends no version signal.
void CImageThread::resetCloudEmo(const QList<GIFEMOTICON> &entries, const QString &version)
{
    QMutexLocker locker(&m_mutex);
    m_entries = entries;
    m_version = version;
    startJob(WorkerJobResetCloud);
}

void CImageThread::resetPromptionEmo(const QList<GIFEMOTICON> &entries, const QString &version)
{
    QMutexLocker locker(&m_mutex);
    m_entries = entries;
    m_version = version;
    startJob(WorkerJobResetPromotion);
}

// There is no event loop here: the thread ends as soon as the chosen worker method returns, which
// then triggers the object's deletion.
void CImageThread::run()
{
    int job = 0;
    {
        QMutexLocker locker(&m_mutex);
        job = m_job;
    }
    switch (job) {
    case WorkerJobAdd:
        runAdd();
        break;
    case WorkerJobImport:
        runImport();
        break;
    case WorkerJobExport:
        runExport();
        break;
    case WorkerJobDelete:
        runDelete();
        break;
    case WorkerJobMoveToFirst:
        runMoveToFirst();
        break;
    case WorkerJobMoveToGroup:
        runMoveToGroup();
        break;
    case WorkerJobDeleteCloud:
    case WorkerJobUpdateCloud:
    case WorkerJobAppendCloud:
    case WorkerJobResetCloud:
    case WorkerJobResetPromotion:
        runCloudJob(job);
        break;
    default:
        break;
    }
}

// Builds the attributes of one list element for a local picture. Adding and importing leave
// showimage empty, while both kinds of move set it to the picture's own name.
CImageThread::NodeMap CImageThread::pictureNode(const QString &name, const QString &showImage)
{
    NodeMap node;
    node.insert(QStringLiteral("explain"), QString());
    node.insert(QStringLiteral("image"), name);
    node.insert(QStringLiteral("shortcut"), QString());
    node.insert(QStringLiteral("showimage"), showImage);
    return node;
}

// Cloud elements use other keys than pictureNode: the picture is under "imagename", and
// "requestId" is the key by which runCloudJob later finds elements to delete or replace.
QList<CImageThread::NodeMap> CImageThread::cloudNodes(const QList<GIFEMOTICON> &entries)
{
    QList<NodeMap> nodes;
    for (const GIFEMOTICON &entry : entries) {
        NodeMap node;
        node.insert(QStringLiteral("imagename"), QFileInfo(entry.imagePath).fileName());
        node.insert(QStringLiteral("imagetime"), entry.imageTime);
        node.insert(QStringLiteral("requestId"), entry.requestId);
        nodes.append(node);
    }
    return nodes;
}

// Counts a stored picture and sends the batch whenever the total reaches a multiple of kBatchSize.
// If that were 10, 23 pictures would give signals after 10 and 20, and finishAdd would send the
// last 3. Receivers can hear of a picture before it is written to the group's list, as that
// happens at the end.
void CImageThread::takeRecord(const QString &group, const QString &path, AddCounters &counters,
                              QList<GIFEMOTICON> &batch)
{
    GIFEMOTICON record;
    record.imagePath = path;
    batch.append(record);
    counters.added += 1;
    if (counters.added % kBatchSize == 0) {
        emit signal_addEmoticon(group, batch);
        batch.clear();
    }
}

// Closes an add or import: sends the last partial batch, writes the collected elements to the list
// in one go, and then reports the text. It is also called when nothing was added, so the caller
// gets a finishing signal in that case too.
void CImageThread::finishAdd(const QString &group, const QString &groupFile,
                             const QList<NodeMap> &pending, QList<GIFEMOTICON> &batch,
                             const AddCounters &counters, int existingCount)
{
    if (!batch.isEmpty()) {
        emit signal_addEmoticon(group, batch);
        batch.clear();
    }
    if (!pending.isEmpty()) {
        // The list file needs its root element before anything can be appended, so a missing one
        // is created first.
        if (!QFileInfo::exists(groupFile))
            EmoticonGroupFile::createXmlFile(groupFile, QStringLiteral("emoticons"));
        EmoticonGroupFile::appendNodeList(groupFile, QStringLiteral("emoticon"), pending);
    }
    QString tips = buildAddTips(counters.failed, counters.existing, counters.added,
                                counters.tooLarge, existingCount);
    // Refused pictures are already included in the failed count of the main text; this adds how
    // many of the failures were refusals.
    if (counters.refused > 0)
        tips += tr("zipEntryRefused").arg(counters.refused);
    if (counters.skipped > 0)
        tips += tr("zipEntriesSkipped").arg(counters.skipped);
    emit signal_addEmoFinished(tips, group);
}

// Copies each source file into the group folder under the MD5 of its content, corrects its suffix,
// and queues it for the list. Each rejected picture raises a counter, from which the closing text
// is built.
void CImageThread::runAdd()
{
    QString group, groupFile, folder;
    QStringList sources, existingNames;
    int existingCount = 0;
    {
        QMutexLocker locker(&m_mutex);
        group = m_group;
        groupFile = m_groupFile;
        folder = m_groupFolder;
        sources = m_sourceFiles;
        existingNames = m_existingNames;
        existingCount = m_existingCount;
    }
    if (group.isEmpty())
        group = QObject::tr("default");
    // Held until the method returns, so the list is written by finishAdd before another job that
    // takes this lock can touch the file. Signals sent from here go out with the lock still held.
    QMutexLocker fileLock(GroupFileLocks::lockFor(groupFile));
    AddCounters counters;
    QList<NodeMap> pending;
    QList<GIFEMOTICON> batch;
    // One budget for the whole job, so many moderate pictures are limited together and not just
    // one by one.
    qint64 decodeBudget = kDecodeBudgetBytes;
    const QString absoluteFolder = QFileInfo(folder).absoluteFilePath();
    for (QString path : qAsConst(sources)) {
        // Once the group is full, the remaining files are passed over without being counted. Were
        // the limit 100 with 98 present, two would be added and the closing text would mention the
        // limit.
        if (counters.added + existingCount >= kMaxGroupSize)
            continue;
        // Checked before hashing, so an overlong file is not read through just to be rejected.
        if (QFileInfo(path).size() > kMaxPictureBytes) {
            counters.tooLarge += 1;
            continue;
        }
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString md5 = CommonFun::fileMd5(path);
        if (md5.isEmpty()) {
            counters.failed += 1;
            continue;
        }
        // Equal content gives an equal hash, so duplicates are found by name alone, whatever the
        // source files were called.
        const QString name = md5 + QLatin1Char('.') + suffixAfterLastDot(path);
        const QString target = absoluteFolder + QLatin1Char('/') + name;
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            counters.failed += 1;
            continue;
        }
        const bool present = QFileInfo::exists(target);
        // Both must hold. A file on disk that the group does not list is used as it stands,
        // without a copy, and becomes listed below.
        if (present && existingNames.contains(name)) {
            counters.existing += 1;
            continue;
        }
        // Nothing stood at the target before, so the removal can only clear what a broken copy
        // left behind.
        if (!present && !QFile::copy(path, target)) {
            QFile::remove(target);
            counters.failed += 1;
            continue;
        }
        // Counted in both refused and failed: failed feeds the main text, refused the extra
        // sentence.
        if (!takeDecodeBudget(target, BoundedImageReader::AddedByUser, &decodeBudget)) {
            QFile::remove(target);
            counters.refused += 1;
            counters.failed += 1;
            continue;
        }
        const QString fixed = CommonFun::fixImageSuffix(target, QString(), true);
        if (fixed.isEmpty() || QFileInfo(fixed).size() == 0) {
            // An empty or unreadable picture is not kept.
            QFile::remove(target);
            if (!fixed.isEmpty())
                QFile::remove(fixed);
            counters.failed += 1;
            continue;
        }
        if (BoundedImageReader::isOversized(fixed, BoundedImageReader::AddedByUser)) {
            // Its pixels would exhaust memory wherever it is shown.
            QFile::remove(target);
            QFile::remove(fixed);
            counters.failed += 1;
            continue;
        }
        // The listed name follows the corrected path: if the target ended in .png but `fixed` ends
        // in .gif, the group lists the hash with .gif.
        const QString storedName = md5 + QLatin1Char('.') + suffixAfterLastDot(fixed);
        if (storedName != name && existingNames.contains(storedName)) {
            // A picture with a wrong suffix that the group already holds
            // under its real one.
            if (fixed != target)
                QFile::remove(target);
            counters.existing += 1;
            continue;
        }
        // Adding the name here makes a second source with the same content count as existing later
        // in this run.
        existingNames.append(storedName);
        pending.append(pictureNode(storedName, QString()));
        takeRecord(group, absoluteFolder + QLatin1Char('/') + storedName, counters, batch);
    }
    finishAdd(group, groupFile, pending, batch, counters, existingCount);
}

// Unpacks the pictures of a zip into the group. An entry passes the suffix filter, the entry guard
// and a bounded read before it is written to disk; the written file then goes through decode and
// size checks much like those in runAdd.
void CImageThread::runImport()
{
    QString group, groupFile, zipPath, prefix;
    QStringList existingNames;
    int existingCount = 0;
    {
        QMutexLocker locker(&m_mutex);
        group = m_group;
        groupFile = m_groupFile;
        zipPath = m_zipPath;
        prefix = m_importPrefix;
        existingNames = m_existingNames;
        existingCount = m_existingCount;
    }
    if (group.isEmpty())
        group = QObject::tr("default");
    QMutexLocker fileLock(GroupFileLocks::lockFor(groupFile));
    AddCounters counters;
    QList<NodeMap> pending;
    QList<GIFEMOTICON> batch;
    QuaZip pack(zipPath);
    // With all counters at 0, an archive that cannot be opened ends in the general failure text,
    // or in the full-group text if the group is already at its limit.
    if (!pack.open(QuaZip::mdUnzip)) {
        finishAdd(group, groupFile, pending, batch, counters, existingCount);
        return;
    }
    int processed = 0;
    int walked = 0;
    qint64 decodeBudget = kDecodeBudgetBytes;
    QByteArray buffer(kImportReadBlock, Qt::Uninitialized);
    for (bool more = pack.goToFirstFile(); more; more = pack.goToNextFile()) {
        // Tested before counting, so exactly kMaxEntries entries are examined. With a bound of
        // 1000 and 1200 entries, 200 are reported as skipped; the minimum of 1 holds because an
        // entry past the bound has been reached, whatever total the archive gives.
        if (walked == ZipEntryGuard::kMaxEntries) {
            // The entries past the bound are told apart from failed ones.
            counters.skipped = qMax(1, pack.getEntriesCount() - walked);
            break;
        }
        ++walked;
        if (counters.added + existingCount >= kMaxGroupSize)
            break;
        processed += 1;
        QuaZipFileInfo64 info;
        if (!pack.getCurrentFileInfo(&info))
            continue;
        const QString baseName = entryBaseName(info.name);
        const QString ownSuffix = suffixAfterLastDot(baseName);
        // Folders and other files are passed over without counting as failures: "pics/" has an
        // empty base name and so an empty suffix.
        if (!kImportSuffixes.contains(ownSuffix.toLower()))
            continue;
        const QString reason = ZipEntryGuard::refusalReason(info);
        if (!reason.isEmpty()) {
            EMOTICON_LOG("CImageThread", 4)
                << "CImageThread::importEmo refused entry, pack=" << zipPath
                << ",entry=" << info.name << ",reason=" << reason;
            counters.refused += 1;
            counters.failed += 1;
            continue;
        }
        // A fresh reader per entry: one that failed to close stays open.
        QuaZipFile entry(&pack);
        if (!entry.open(QIODevice::ReadOnly)) {
            entry.close();
            continue;
        }
        // Read through a fixed buffer, never past one byte over the limit,
        // whatever the entry declares.
        QByteArray bytes;
        bool readFailed = false;
        while (bytes.size() < ZipEntryGuard::kReadLimit) {
            // The last request shrinks to what the limit still allows. With a limit of 100001
            // bytes, the first read asks for 65536 and the second for at most 34465.
            const qint64 wanted
                = qMin<qint64>(buffer.size(), ZipEntryGuard::kReadLimit - bytes.size());
            const qint64 got = entry.read(buffer.data(), wanted);
            if (got < 0) {
                readFailed = true;
                break;
            }
            if (got == 0)
                break;
            bytes.append(buffer.constData(), int(got));
        }
        // Tested before the read error, so an entry that ran past the limit is reported as too
        // large and not as failed.
        if (bytes.size() > kMaxPictureBytes) {
            entry.close();
            counters.tooLarge += 1;
            continue;
        }
        entry.close();
        // The error is read after close() because closing a fully read entry is when its checksum
        // is compared.
        if (readFailed || entry.getZipError() != UNZ_OK) {
            counters.failed += 1;
            continue;
        }
        // Names are compared with case, so the letter case of the hash is part of a picture's
        // identity; changing it would stop existing pictures from being recognised.
        const QString md5
            = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
                  .toUpper();
        // The prefix is joined without a separator, so a folder must be passed with its closing
        // slash. Only the suffix of the entry's own name reaches the path, and it has passed the
        // list above; folders inside the archive play no part.
        const QString path = prefix + md5 + QLatin1Char('.') + ownSuffix;
        const QString name = QFileInfo(path).fileName();
        if (QFileInfo::exists(path) && existingNames.contains(name)) {
            counters.existing += 1;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            counters.failed = processed;
            break;
        }
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            continue;
        // A short write or failed flush leaves `fixed` empty below, which leads to the branch that
        // deletes the file and counts a failure.
        const bool wrote = out.write(bytes) == bytes.size() && out.flush();
        out.close();
        if (wrote && !takeDecodeBudget(path, BoundedImageReader::FromOutside, &decodeBudget)) {
            QFile::remove(path);
            counters.refused += 1;
            counters.failed += 1;
            continue;
        }
        const QString fixed = wrote ? CommonFun::fixImageSuffix(path, QString(), true) : QString();
        // The size is measured again on the corrected file, since the earlier limit applied to the
        // bytes as read from the archive.
        if (!fixed.isEmpty() && QFileInfo(fixed).size() > kMaxPictureBytes) {
            QFile::remove(fixed);
            counters.tooLarge += 1;
        } else if (fixed.isEmpty() || QFileInfo(fixed).size() == 0
                   || BoundedImageReader::isOversized(fixed)) {
            QFile::remove(path);
            if (!fixed.isEmpty())
                QFile::remove(fixed);
            counters.failed += 1;
        } else {
            const QString storedName = QFileInfo(fixed).fileName();
            existingNames.append(storedName);
            pending.append(pictureNode(storedName, QString()));
            takeRecord(group, fixed, counters, batch);
        }
    }
    pack.close();
    finishAdd(group, groupFile, pending, batch, counters, existingCount);
}

// Packs the listed pictures and the list file itself into one archive. The lock covers both
// reading the list and zipping, so the packed list matches the pictures gathered from it.
void CImageThread::runExport()
{
    QString groupFile, folder, exportPath;
    {
        QMutexLocker locker(&m_mutex);
        groupFile = m_groupFile;
        folder = m_groupFolder;
        exportPath = m_exportPath;
    }
    bool written = false;
    {
        QMutexLocker fileLock(GroupFileLocks::lockFor(groupFile));
        QList<EmoticonGroupFile::NodeMap> entries;
        if (EmoticonGroupFile::readEntries(groupFile, &entries) == EmoticonGroupFile::ReadOk) {
            PackZip pack;
            pack.m_destination = exportPath;
            QStringList collected;
            for (const EmoticonGroupFile::NodeMap &entry : qAsConst(entries)) {
                // Only pictures inside the group folder, as the loader takes them.
                const QString image = entry.value(QStringLiteral("image"));
                if (EmoticonPaths::isSafePictureName(image))
                    collected.append(
                        QFileInfo(folder + QLatin1Char('/') + image).absoluteFilePath());
            }
            collected.append(groupFile);
            for (const QString &path : qAsConst(collected)) {
                // A listed picture that is gone from disk is left out, so it does not stop the
                // rest from being exported.
                if (QFileInfo(path).isFile())
                    pack.m_fileList.append(path);
            }
            written = pack.zipFiles();
        }
    }
    // A failed pack leaves no archive of its own: what stood at the path stays.
    if (!written)
        emit signal_imageExportFailed();
    // Sent after a failure as well, following the failed signal, because this is the one the
    // export dialog is connected to.
    emit signal_imageExportFinished();
}

// Unlists the picture before deleting its file, so an interruption in between leaves an unlisted
// file and not a list element without a picture. The finishing signal is sent whatever the two
// steps return.
void CImageThread::runDelete()
{
    QMutexLocker fileLock(GroupFileLocks::lockFor(m_groupFile));
    EmoticonGroupFile::removeNode(m_groupFile, QStringLiteral("image"),
                                  QFileInfo(m_picturePath).fileName());
    QFile::remove(QFileInfo(m_picturePath).absoluteFilePath());
    emit signal_deleteEmoFinished(m_group, m_picturePath);
}

void CImageThread::runMoveToFirst()
{
    const QString name = QFileInfo(m_picturePath).fileName();
    {
        QMutexLocker fileLock(GroupFileLocks::lockFor(m_groupFile));
        // Removal has to come first: after prepending, two elements would carry this name and the
        // new one could be removed.
        EmoticonGroupFile::removeNode(m_groupFile, QStringLiteral("image"), name);
        // The element is rebuilt: a shortcut or explanation it carried is not kept.
        EmoticonGroupFile::prependNode(m_groupFile, QStringLiteral("emoticon"),
                                       pictureNode(name, name));
    }
    emit signal_moveEmoToFirstFinished(m_group, m_picturePath);
}

// Copies the picture into the target group's folder and lists it there; the source group's list
// and file are not changed here. Any step that fails undoes this run's own copy and reports
// failure.
void CImageThread::runMoveToGroup()
{
    QString source = QFileInfo(m_picturePath).absoluteFilePath();
    // A missing source sends only the failed-move signal, without the text that the later failures
    // add.
    if (!QFileInfo::exists(source)) {
        emit signal_moveToGroupFinished(false, QString(), QString());
        return;
    }
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString md5 = CommonFun::fileMd5(source);
    const QString name = md5 + QLatin1Char('.') + suffixAfterLastDot(source);
    const QString target = QFileInfo(m_targetFolder).absoluteFilePath() + QLatin1Char('/') + name;
    // The manager deletes the source once the move is reported done: a
    // picture that did not reach the target group whole, or is not listed
    // there, is a failure, and the source stays where it is.
    const auto fail = [this](const char *tip) {
        emit signal_moveToGroupFinished(false, QString(), QString());
        emit signal_addEmoFinished(tr(tip), m_group);
    };
    // Only the target group's list is edited, so its lock is the one needed.
    QMutexLocker fileLock(GroupFileLocks::lockFor(m_targetGroupFile));
    if (md5.isEmpty() || !QDir().mkpath(QFileInfo(target).absolutePath())) {
        fail("failToAddExpression");
        return;
    }
    const bool present = QFileInfo::exists(target);
    if (present && m_existingNames.contains(name)) {
        fail("expressionExist");
        return;
    }
    // A file already there under the picture's name is kept.
    const bool copied = !present && QFile::copy(source, target);
    // `copied` records whether this run made the file. If listing fails below, only such a copy is
    // removed, and a file that was already there stays.
    if (!present && !copied) {
        fail("failToAddExpression");
        return;
    }
    // Evaluated left to right: an existing list skips creation, and if creation fails nothing is
    // appended.
    const bool listed
        = (QFileInfo::exists(m_targetGroupFile)
           || EmoticonGroupFile::createXmlFile(m_targetGroupFile, QStringLiteral("emoticons")))
        && EmoticonGroupFile::appendNode(m_targetGroupFile, QStringLiteral("emoticon"),
                                         pictureNode(name, name));
    if (!listed) {
        if (copied)
            QFile::remove(target);
        fail("failToAddExpression");
        return;
    }
    // Released before the signals, so a directly connected slot can work on the same group file.
    fileLock.unlock();
    emit signal_moveToGroupFinished(true, m_group, source);
    GIFEMOTICON record;
    record.imagePath = target;
    emit signal_addEmoticon(m_targetGroup, { record });
    // An empty text closes the job on success with no message to show.
    emit signal_addEmoFinished(QString(), m_group);
}

// Applies a cloud change to the list file and then announces the version it belongs to. Early
// returns skip the announcement, and the lock is released on those paths by its destructor.
void CImageThread::runCloudJob(int job)
{
    QMutexLocker fileLock(GroupFileLocks::lockFor(m_groupFile));
    const QString element = QStringLiteral("emoticon");
    const QString requestTag = QStringLiteral("requestId");
    switch (job) {
    case WorkerJobDeleteCloud:
        // An empty list of ids changes nothing, yet the version is still announced, unlike an
        // empty append or reset.
        if (!m_requestIds.isEmpty())
            EmoticonGroupFile::removeNodes(m_groupFile, requestTag, m_requestIds);
        break;
    case WorkerJobUpdateCloud:
        EmoticonGroupFile::replaceNodes(m_groupFile, requestTag, element, cloudNodes(m_entries));
        break;
    case WorkerJobAppendCloud:
        if (m_entries.isEmpty())
            return;
        EmoticonGroupFile::writeNodeList(m_groupFile, element, cloudNodes(m_entries));
        break;
    case WorkerJobResetCloud:
    case WorkerJobResetPromotion:
        if (m_entries.isEmpty())
            return;
        // The old file goes first, so the write starts without earlier elements. The empty check
        // above keeps an empty reply from wiping the list.
        if (QFileInfo::exists(m_groupFile))
            QFile::remove(m_groupFile);
        EmoticonGroupFile::writeNodeList(m_groupFile, element, cloudNodes(m_entries));
        break;
    default:
        return;
    }
    fileLock.unlock();
    if (job == WorkerJobResetPromotion)
        emit signal_updatePromVersion(m_version);
    else
        emit signal_updateVersion(m_version);
}

// Picks one text by which counters are above zero. Each arg() fills the lowest remaining
// placeholder, so the order of the calls must match the translated text: 3 added and 2 failed,
// with none existing or too large, gives successAndFailToAddExpression with 3 and then 2.
QString CImageThread::buildAddTips(int failed, int existing, int added, int tooLarge,
                                   int existingCount)
{
    QString tips;
    if (added > 0) {
        if (tooLarge > 0) {
            if (existing == 0 && failed == 0)
                tips = tr("addExpressSucc6M").arg(added).arg(tooLarge);
            else if (existing == 0)
                tips = tr("addExpressSuccExist6MHasFailure").arg(added).arg(failed).arg(tooLarge);
            else if (failed == 0)
                tips = tr("addExpressSuccExist6M").arg(added).arg(existing).arg(tooLarge);
            else
                tips = tr("addExpressSuccExistFail6M")
                           .arg(added)
                           .arg(existing)
                           .arg(failed)
                           .arg(tooLarge);
        } else {
            if (existing == 0 && failed == 0)
                tips = tr("emoAlreadyAdd").arg(added);
            else if (existing == 0)
                tips = tr("successAndFailToAddExpression").arg(added).arg(failed);
            else if (failed == 0)
                tips = tr("successaddAndExistofExpression").arg(added).arg(existing);
            else
                tips = tr("expressAddSomeSuccessExsit").arg(added).arg(existing).arg(failed);
        }
        // True when this run filled the group, such as 2 added to 98 under a limit of 100; the
        // notice follows the normal result.
        if (added + existingCount >= kMaxGroupSize)
            tips += tr("emoSizeMaxTip");
        return tips;
    }
    // With nothing added, a single cause is reported, in this order: group full, too large,
    // already existing, general failure. Failures beside too-large or existing pictures are not
    // mentioned.
    if (existingCount >= kMaxGroupSize)
        return tr("emoGrpMaxSize");
    if (tooLarge > 0) {
        return existing > 0 ? tr("addExpressFailExist6M").arg(existing).arg(tooLarge)
                            : tr("addExpressFail6M").arg(tooLarge);
    }
    if (existing > 0)
        return tr("expressFailSomeExist").arg(existing);
    return tr("failToAddExpression");
}
