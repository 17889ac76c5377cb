/*
 * Keeps the user's emoticon groups in step across three places: the members here, the tables of
 * the application context and the list file on disk. Group changes are made at once on the
 * caller's thread. Picture work goes through startWorker(), which reads its input from members, so
 * callers fill those first and then name a job. The one-shot thread reports back through queued
 * slots, which change the tables and then tell the listeners by signal. Adding and importing raise
 * m_busy until slot_addEmoFinished() lowers it; deleting and moving pictures is refused in
 * between. A merge is an add job followed by the removal of the source folder.
 */
#include "custom/cemoticonmanager.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "custom/cimagethread.h"
#include "custom/emoticongrouplist.h"
#include "custom/emoticonlog.h"
#include "custom/emoticonpaths.h"
#include "maineventprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

#define MANAGER_LOG(level) EMOTICON_LOG("CEmoticonManager", (level))

// The numbers are an interface: startWorker() takes a plain int, and the cloud half names 8 to 12
// under an enum of its own. Renumbering one side alone would start a different job. 3 and 5 are
// not among them, and startWorker() turns them away.
enum ManagerJob {
    ManagerJobAdd = 0,
    ManagerJobImport = 1,
    ManagerJobExport = 2,
    ManagerJobDelete = 4,
    ManagerJobMoveToFirst = 6,
    ManagerJobMoveToGroup = 7,
    ManagerJobDeleteCloud = 8,
    ManagerJobUpdateCloud = 9,
    ManagerJobAppendCloud = 10,
    ManagerJobResetCloud = 11,
    ManagerJobResetPromotion = 12,
};

// The groups whose file is not in a custom group's folder, in the order they
// are compared; "classicemotion", "smalllionemotion" and "emoji" are not among
// them and take a custom group's path.
const char *const kManagerSetGroups[] = { "lumexemotion", "dragonballemotion", "mavroemotion",
                                          "lionarriveemotion", "pelemojiemotion" };

// The table is changed inside a callback handed to the context, not by taking a copy and writing
// it back. Callers capture locals by reference, so the callback must have run before this returns.
// Without a context the change is dropped.
void updateEmoticonTable(const std::function<void(QMap<QString, QList<GIFEMOTICON>> &)> &change)
{
    if (AppContext *context = CommonFun::getAppContext())
        context->updateEmoticonList(change);
}

void updateNameTable(const std::function<void(QMap<QString, QStringList> &)> &change)
{
    if (AppContext *context = CommonFun::getAppContext())
        context->updateEmoticonGroupMap(change);
}

// Returned by value, so a loop over the result is not disturbed by later updates. Without a
// context the table is empty, and lookups in it then give empty lists.
QMap<QString, QList<GIFEMOTICON>> emoticonTable()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getEmoticonList() : QMap<QString, QList<GIFEMOTICON>>();
}

QMap<QString, QStringList> nameTable()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getEmoticonGroupMap() : QMap<QString, QStringList>();
}

QString ownUserId()
{
    // The id on the user's own card comes first; the current user id stands in while that card has
    // none.
    const QString id = MainEventProcess::getMyFriendData().card.userId;
    return id.isEmpty() ? CommonFun::getCurrentUserId() : id;
}

} // namespace

CEmoticonManager *CEmoticonManager::instance()
{
    // A static pointer rather than a static object: no destructor runs during static teardown,
    // when Qt's application object may already be gone.
    static CEmoticonManager *manager = new CEmoticonManager;
    return manager;
}

CEmoticonManager::CEmoticonManager()
{
    MANAGER_LOG(3) << "entry CEmoticonManager::CEmoticonManager";
    // The user and both folders are fixed here, once for the process, so the first call of
    // instance() has to come after the user id is known. The three lines depend on each other in
    // this order.
    m_userId = ownUserId();
    m_userFolder = EmoticonPaths::userFolder(m_userId);
    m_cloudFolder = m_userFolder + QLatin1String("/cloud");
    // Queued connections copy their arguments through Qt's meta-type system, which needs this list
    // type known under the name used in the signal.
    qRegisterMetaType<QList<GIFEMOTICON>>("QList<GIFEMOTICON>");
    MANAGER_LOG(3) << "exit CEmoticonManager::CEmoticonManager";
    connectCloudService();
}

QString CEmoticonManager::groupListFile() const
{
    return EmoticonPaths::groupListFile(m_userFolder);
}

QStringList CEmoticonManager::getGroupList()
{
    // An empty order counts as not read yet, so for a user without groups the file is read again
    // at each call.
    if (m_groupOrder.isEmpty())
        readGroupList();
    return m_groupOrder;
}

void CEmoticonManager::readGroupList()
{
    const EmoticonGroupList stored = EmoticonGroupList::read(groupListFile());
    m_groupOrder = stored.order;
    // Folders are merged into the map, not replaced: an entry already known stays when the file
    // lacks it, while the order above is taken over whole.
    for (auto it = stored.folders.constBegin(); it != stored.folders.constEnd(); ++it)
        m_groupFolders.insert(it.key(), it.value());
}

void CEmoticonManager::saveGroupList(const QStringList &order)
{
    // Only the order is stored. Folder entries are left to the methods that create, rename or
    // remove a group, so the new order should hold names those methods already know.
    m_groupOrder = order;
    writeGroupOrder();
}

void CEmoticonManager::writeGroupOrder()
{
    EmoticonGroupList::writeOrder(groupListFile(), m_groupOrder);
}

QString CEmoticonManager::newFolderName() const
{
    // The stamp runs from the year to the minute and then takes the milliseconds, leaving the
    // seconds out, so two groups made within a minute can get the same base. The loop then tries
    // base_2, base_3 and so on. The mapped names are checked too because createGroup() makes no
    // directory, so a fresh group's name may not be on disk yet.
    const QString base = QLatin1String("UserAdd")
        + DisplayClock::now().toString(QStringLiteral("yyMMddhhmmzzz"));
    const QList<QString> mapped = m_groupFolders.values();
    QString candidate = base;
    for (int suffix = 2;
         mapped.contains(candidate) || QFileInfo::exists(m_userFolder + QLatin1Char('/') + candidate);
         ++suffix)
        candidate = base + QLatin1Char('_') + QString::number(suffix);
    return candidate;
}

void CEmoticonManager::createGroup(const QString &name)
{
    // Memory is changed first, the list file last. The group gets a folder name but no directory,
    // which is why deleting or merging a group has to cope with a folder that is missing.
    m_groupOrder.append(name);
    const QString folder = newFolderName();
    m_groupFolders.insert(name, folder);
    updateEmoticonTable(
        [&](QMap<QString, QList<GIFEMOTICON>> &table) { table.insert(name, {}); });
    // One empty name, so an empty file name never counts as new.
    updateNameTable([&](QMap<QString, QStringList> &table) {
        table.insert(name, QStringList { QString() });
    });
    writeGroupOrder();
    EmoticonGroupList::writeFolder(groupListFile(), name, folder);
}

void CEmoticonManager::renameGroup(const QString &oldName, const QString &newName)
{
    // A rename changes names only: the directory keeps the name it was created with, and the map
    // leads the new group name to it. No picture moves, so the paths held in the table stay valid.
    for (QString &group : m_groupOrder) {
        if (group == oldName)
            group = newName;
    }
    const QString folder = m_groupFolders.take(oldName);
    m_groupFolders.insert(newName, folder);
    updateEmoticonTable([&](QMap<QString, QList<GIFEMOTICON>> &table) {
        // take() removes the old key before insert() adds the new one, so the list survives even
        // when both names are equal.
        table.insert(newName, table.take(oldName));
    });
    updateNameTable(
        [&](QMap<QString, QStringList> &table) { table.insert(newName, table.take(oldName)); });
    writeGroupOrder();
    EmoticonGroupList::removeFolder(groupListFile(), oldName);
    EmoticonGroupList::writeFolder(groupListFile(), newName, folder);
}

void CEmoticonManager::deleteGroup(const QString &name)
{
    if (name.isEmpty())
        return;
    // Read before the map entry goes, since the folder is still needed below to clear the disk.
    const QString folder = m_groupFolders.value(name);
    m_groupOrder.removeOne(name);
    m_groupFolders.remove(name);
    updateEmoticonTable([&](QMap<QString, QList<GIFEMOTICON>> &table) { table.remove(name); });
    updateNameTable([&](QMap<QString, QStringList> &table) { table.remove(name); });
    writeGroupOrder();
    EmoticonGroupList::removeFolder(groupListFile(), name);
    // Without a folder entry the path would be the user's folder itself.
    if (EmoticonPaths::isSafeFolderName(folder)) {
        const QString path = m_userFolder + QLatin1Char('/') + folder;
        // rmdir() only removes an empty directory, so the files go first. A subdirectory, or a
        // file that could not be removed, leaves the folder in place.
        removeFiles(path);
        QDir().rmdir(path);
    }
    emit signal_delEmoGroupFinished(m_ownerKey);
}

void CEmoticonManager::mergeGroup(const QString &source, const QString &target)
{
    if (source.isEmpty() || target.isEmpty())
        return;
    // The source group leaves the tables at once, but its files stay until the add job has
    // finished with them; slot_addEmoFinished() then removes the folder. The folder name has to be
    // read before the map entry goes.
    const QString folder = m_groupFolders.value(source);
    m_groupOrder.removeOne(source);
    m_groupFolders.remove(source);
    updateEmoticonTable([&](QMap<QString, QList<GIFEMOTICON>> &table) { table.remove(source); });
    updateNameTable([&](QMap<QString, QStringList> &table) { table.remove(source); });
    const QString sourcePath = m_userFolder + QLatin1Char('/') + folder;
    if (!EmoticonPaths::isSafeFolderName(folder) || !QFileInfo(sourcePath).isDir()) {
        // A group that never received a picture: nothing to move, but the
        // list file must not name it any more.
        writeGroupOrder();
        EmoticonGroupList::removeFolder(groupListFile(), source);
        return;
    }
    QStringList names = QDir(sourcePath).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    // The list file describes the source group and is no picture, so it must not be handed to the
    // add job.
    names.removeOne(QStringLiteral("UserDefine.xml"));
    QStringList files;
    for (const QString &name : qAsConst(names)) {
        files.append(sourcePath + QLatin1Char('/') + name);
        // Keeps the window responding in a long folder. Other handlers can run here, so the
        // members the job reads are filled only after the loop.
        QCoreApplication::processEvents();
    }
    m_currentGroup = target;
    m_filesToAdd = files;
    startWorker(ManagerJobAdd);
    writeGroupOrder();
    EmoticonGroupList::removeFolder(groupListFile(), source);
    // Setting these after the start is in time because the finish signal is queued: its slot
    // cannot run before control is back in the event loop.
    m_mergeSourceFolder = sourcePath;
    m_mergePending = true;
}

QString CEmoticonManager::getGroupXmlPath(const QString &group) const
{
    // Group names are translated texts, so every comparison goes through QObject::tr(); the
    // class's own tr() looks in another translation context and could give a different text.
    QString path;
    for (const char *key : kManagerSetGroups) {
        if (group == QObject::tr(key)) {
            path = EmoticonPaths::setFilePath(group);
            break;
        }
    }
    // A set group's path is returned just as EmoticonPaths gives it. If that is empty, the group
    // is treated like the ones below, whose path is made absolute.
    if (!path.isEmpty())
        return path;
    if (group == QObject::tr("default"))
        path = m_userFolder + QLatin1String("/UserDefine.xml");
    else if (group == QObject::tr("cloudImg"))
        path = m_userFolder + QLatin1String("/cloud/UserDefine.xml");
    else if (group == QObject::tr("prompImg"))
        path = m_userFolder + QLatin1String("/promption/UserDefine.xml");
    else
        path = m_userFolder + QLatin1Char('/') + m_groupFolders.value(group)
            + QLatin1String("/UserDefine.xml");
    return QFileInfo(path).absoluteFilePath();
}

QString CEmoticonManager::getGroupDir(const QString &group) const
{
    // Taken from the list file's path, so the folder and the list file of a group cannot drift
    // apart.
    return QFileInfo(getGroupXmlPath(group)).absolutePath();
}

QList<GIFEMOTICON> CEmoticonManager::getEmoticonByGroup(const QString &group)
{
    MANAGER_LOG(2) << "entry fun CEmoticonManager::getEmoticonByGroup(),group=" << group;
    const QList<GIFEMOTICON> list = emoticonTable().value(group);
    MANAGER_LOG(2) << "exit fun CEmoticonManager::getEmoticonByGroup()";
    return list;
}

GIFEMOTICON CEmoticonManager::getEmoDataByIndex(const QString &group, int index)
{
    // The check and the access use the same snapshot, so the index stays valid between them. An
    // index below 0 or from size() on gives a default record.
    const QList<GIFEMOTICON> list = emoticonTable().value(group);
    if (index >= 0 && index < list.size())
        return list.at(index);
    MANAGER_LOG(4) << "CEmoticonManager::getEmoDataByIndex() ：nIndex is overflow.";
    return GIFEMOTICON();
}

void CEmoticonManager::setImportParam(const QString &packPath, const QString &prefix)
{
    // Only stored; the import job picks both up when startWorker() is called with 1.
    m_importPackPath = packPath;
    m_importPrefix = prefix;
}

void CEmoticonManager::startWorker(int job)
{
    // An unknown number is refused before m_job changes or a thread object exists. Such a worker
    // would never be started, so its finished signal would never delete it.
    switch (job) {
    case ManagerJobAdd:
    case ManagerJobImport:
    case ManagerJobExport:
    case ManagerJobDelete:
    case ManagerJobMoveToFirst:
    case ManagerJobMoveToGroup:
    case ManagerJobDeleteCloud:
    case ManagerJobUpdateCloud:
    case ManagerJobAppendCloud:
    case ManagerJobResetCloud:
    case ManagerJobResetPromotion:
        break;
    default:
        return;
    }
    m_job = job;
    const QString group = m_currentGroup;
    auto *worker = new CImageThread;
    // The size and the file names are those of this moment; later changes to the tables do not
    // reach the worker.
    worker->setParam(group, getGroupXmlPath(group), getGroupDir(group),
                     emoticonTable().value(group).size(), nameTable().value(group));
    // Every result is queued, so the slots run one after another on the manager's thread and never
    // inside the call that starts the job. The connections come before that call, so an early
    // signal is not missed.
    connect(worker, &CImageThread::signal_addEmoticon, this, &CEmoticonManager::slot_addEmoticon,
            Qt::QueuedConnection);
    connect(worker, &CImageThread::signal_addEmoFinished, this,
            &CEmoticonManager::slot_addEmoFinished, Qt::QueuedConnection);
    // The worker has no parent and no pointer to it is kept here, so it is deleted through its own
    // finished signal.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &CImageThread::signal_deleteEmoFinished, this,
            &CEmoticonManager::slot_deleteEmoFinished, Qt::QueuedConnection);
    connect(worker, &CImageThread::signal_moveEmoToFirstFinished, this,
            &CEmoticonManager::slot_moveEmoToFirstFinished, Qt::QueuedConnection);
    connect(worker, &CImageThread::signal_moveToGroupFinished, this,
            &CEmoticonManager::slot_moveToGroupFinished, Qt::QueuedConnection);
    connect(worker, &CImageThread::signal_imageExportFailed, this,
            &CEmoticonManager::slot_imageExportFailed, Qt::QueuedConnection);
    connect(worker, &CImageThread::signal_updateVersion, this,
            &CEmoticonManager::slot_updateVersion, Qt::QueuedConnection);
    connect(worker, &CImageThread::signal_updatePromVersion, this,
            &CEmoticonManager::slot_updatePromVersion, Qt::QueuedConnection);
    switch (job) {
    case ManagerJobAdd:
        // Set before the job starts and cleared only in slot_addEmoFinished(), so adding and
        // importing both depend on that signal arriving.
        m_busy = true;
        worker->addEmo(m_filesToAdd);
        break;
    case ManagerJobImport:
        m_busy = true;
        worker->importEmo(m_importPackPath, m_importPrefix);
        break;
    case ManagerJobExport:
        worker->imageExport(m_exportPackPath);
        break;
    case ManagerJobDelete:
        worker->deleteEmo(m_picturePath);
        break;
    case ManagerJobMoveToFirst:
        worker->moveEmoToFirst(m_picturePath);
        break;
    case ManagerJobMoveToGroup:
        // The worker was set up for the source group; the target's name, folder and list file
        // travel as arguments.
        worker->moveToGroup(m_targetGroup, m_targetFolder, m_picturePath, m_targetGroupFile);
        break;
    case ManagerJobDeleteCloud:
        worker->deleteCloudEmo(m_idsToDrop, m_listVersion);
        break;
    case ManagerJobUpdateCloud:
        worker->updateCloudEmo(m_entryList, m_listVersion);
        break;
    case ManagerJobAppendCloud:
        worker->appendCloudEmo(m_entryList, m_listVersion);
        break;
    case ManagerJobResetCloud:
        worker->resetCloudEmo(m_entryList, m_listVersion);
        break;
    case ManagerJobResetPromotion:
        worker->resetPromptionEmo(m_entryList, m_listVersion);
        break;
    }
}

void CEmoticonManager::deleteEmoticon(const QString &group, const QString &path)
{
    // While an add or import runs, the request is dropped without any signal, so callers may want
    // to ask isBusy() first. The two moves and deleteAllEmoticon() do the same.
    if (m_busy)
        return;
    m_currentGroup = group;
    m_picturePath = path;
    startWorker(ManagerJobDelete);
}

void CEmoticonManager::moveEmoToFirst(const QString &group, const QString &path)
{
    if (m_busy)
        return;
    m_currentGroup = group;
    m_picturePath = path;
    startWorker(ManagerJobMoveToFirst);
}

void CEmoticonManager::moveToGroup(const QString &group, const QString &target,
                                   const QString &path)
{
    if (m_busy)
        return;
    m_currentGroup = group;
    m_picturePath = path;
    // Both target paths are resolved now, so the worker needs neither the folder map nor the
    // translated group names.
    m_targetFolder = getGroupDir(target);
    m_targetGroupFile = getGroupXmlPath(target);
    m_targetGroup = target;
    startWorker(ManagerJobMoveToGroup);
}

void CEmoticonManager::deleteAllEmoticon(const QString &group)
{
    if (m_busy)
        return;
    const QString groupFile = getGroupXmlPath(group);
    const QList<GIFEMOTICON> list = emoticonTable().value(group);
    // Done here without a worker. A picture that cannot be removed is logged and the loop goes on;
    // the tables are emptied all the same.
    for (const GIFEMOTICON &record : list) {
        if (!QFile::remove(record.imagePath))
            MANAGER_LOG(5) << "CEmoticonManager::deleteAllEmoticon() 文件删除失败";
    }
    // A name that is no known group would resolve to the default group's file.
    bool known = m_groupFolders.contains(group) || group == QObject::tr("default")
        || group == QObject::tr("cloudImg") || group == QObject::tr("prompImg");
    for (const char *key : kManagerSetGroups)
        known = known || group == QObject::tr(key);
    if (known)
        QFile::remove(groupFile);
    // Inserting an empty list keeps the group as a key, so it remains a group without pictures.
    // Removing the key is what deleteGroup() does.
    updateEmoticonTable(
        [&](QMap<QString, QList<GIFEMOTICON>> &table) { table.insert(group, {}); });
    updateNameTable([&](QMap<QString, QStringList> &table) { table.insert(group, {}); });
    emit signal_delAllEmo(m_ownerKey);
}

void CEmoticonManager::removeFiles(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        MANAGER_LOG(5) << "CEmoticonManager::removeFiles() 未进入文件";
        return;
    }
    // Takes only files lying directly in the folder; subdirectories are neither entered nor
    // removed. The names are collected before the first removal.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &name : names) {
        if (!QFile::remove(folder + QLatin1Char('/') + name))
            MANAGER_LOG(5) << "CEmoticonManager::removeFiles() 文件删除失败";
        QCoreApplication::processEvents();
    }
}

void CEmoticonManager::slot_addEmoticon(const QString &group, const QList<GIFEMOTICON> &records)
{
    MANAGER_LOG(3) << "entry CEmoticonManager::slot_addEmoticon(),strGroup=" << group;
    int size = 0;
    // operator[] creates a missing group, so records for a new one are kept. The total is read
    // after the append: three records added to a group of five report 8. Without a context it
    // stays 0.
    updateEmoticonTable([&](QMap<QString, QList<GIFEMOTICON>> &table) {
        QList<GIFEMOTICON> &list = table[group];
        list.append(records);
        size = list.size();
    });
    updateNameTable([&](QMap<QString, QStringList> &table) {
        QStringList &names = table[group];
        // The record list takes every record, but the name list holds a file name once, compared
        // without its folder.
        for (const GIFEMOTICON &record : records) {
            const QString name = QFileInfo(record.imagePath).fileName();
            if (!names.contains(name))
                names.append(name);
        }
    });
    emit signal_addemo(m_ownerKey, group, records, size);
    MANAGER_LOG(3) << "exit CEmoticonManager::slot_addEmoticon()";
}

void CEmoticonManager::slot_addEmoFinished(const QString &tips, const QString &group)
{
    MANAGER_LOG(3) << "entry CEmoticonManager::slot_addEmoFinished(),tips=" << tips;
    // Cleared before the signals go out, so a listener that answers with another request is not
    // refused as busy.
    m_busy = false;
    emit signal_addEmoticonFinished(m_ownerKey, group);
    if (!tips.isEmpty())
        emit signal_AddEmoTips(m_ownerKey, tr("tip"), tips);
    if (m_mergePending) {
        // The second half of mergeGroup(): the add job is done with the source files, so the
        // folder can go. Removing it earlier would take the files away from the worker.
        removeFiles(m_mergeSourceFolder);
        QDir().rmdir(m_mergeSourceFolder);
        m_mergePending = false;
        emit signal_delEmoGroupFinished(m_ownerKey);
    }
    m_currentGroup.clear();
    MANAGER_LOG(3) << "exit CEmoticonManager::slot_addEmoFinished()";
}

void CEmoticonManager::slot_deleteEmoFinished(const QString &group, const QString &path)
{
    updateEmoticonTable([&](QMap<QString, QList<GIFEMOTICON>> &table) {
        QList<GIFEMOTICON> &list = table[group];
        // The first record with this path goes and the search stops, since removing an element
        // shifts the indexes behind it.
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).imagePath == path) {
                list.removeAt(i);
                break;
            }
        }
    });
    // Every mention goes, so the same picture can be added again at once.
    const QString name = QFileInfo(path).fileName();
    updateNameTable([&](QMap<QString, QStringList> &table) { table[group].removeAll(name); });
    emit signal_delemo(m_ownerKey);
}

void CEmoticonManager::slot_moveEmoToFirstFinished(const QString &group, const QString &path)
{
    updateEmoticonTable([&](QMap<QString, QList<GIFEMOTICON>> &table) {
        QList<GIFEMOTICON> &list = table[group];
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).imagePath == path) {
                // move() keeps the other records in order: [a, b, c] with c moved gives [c, a, b].
                // The name table is not reordered.
                list.move(i, 0);
                break;
            }
        }
    });
    emit signal_moveToFirst(group, path);
}

void CEmoticonManager::slot_moveToGroupFinished(bool success, const QString &group,
                                                const QString &path)
{
    // Only a failure is announced here. After a success the move goes on with a delete job for the
    // group and path the worker reports, and listeners hear of its end through signal_delemo.
    if (!success) {
        emit signal_moveToOtherSuccess(false, group);
        return;
    }
    if (m_busy)
        return;
    m_picturePath = path;
    m_currentGroup = group;
    startWorker(ManagerJobDelete);
}

void CEmoticonManager::slot_imageExportFailed()
{
    emit signal_AddEmoTips(m_ownerKey, tr("tip"), tr("exportExpressFail"));
}
