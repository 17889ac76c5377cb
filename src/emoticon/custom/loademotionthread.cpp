/*
 * Loads emoticon sets on a worker thread and publishes them in the application context. A request
 * method emits a signal that is queued to the object's own thread, where the matching slot reads
 * its source, fills the tables and calls deleteLater; the destructor then ends the thread.
 * Built-in sets come from JSON tables, the default and custom groups and the cloud and promotion
 * lists from XML files under the user's folder. The member maps are touched by the slots and their
 * helpers, so they need no lock as long as callers use only the request methods.
 */
#include "custom/loademotionthread.h"

#include "constants/builtinemoticontables.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "custom/emoticongrouplist.h"
#include "custom/emoticongroupfile.h"
#include "custom/emoticonlog.h"
#include "custom/emoticonpaths.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <json/value.h>

namespace {

#define LOADER_LOG EMOTICON_LOG("LoadEmotionThread", 3)

// The sets the panel shows, in the order they are published.
const char *const kLoadedSetKeys[] = { "lumexemotion", "smalllionemotion", "dragonballemotion",
                                       "mavroemotion", "pelemojiemotion",  "emoji" };

} // namespace

// Create it with new and without handing it to another owner: it is deleted at the end of a load,
// and an object that is never asked to load keeps its thread running.
LoadEmotionThread::LoadEmotionThread(const QString &userId)
    : m_baseFolder(EmoticonPaths::userFolder(userId))
{
    m_worker = new QThread;
    moveToThread(m_worker);
    // The thread object belongs to the creator's thread and goes once its
    // thread has run out, after this object.
    connect(m_worker, &QThread::finished, m_worker, &QObject::deleteLater);
    m_worker->start(QThread::InheritPriority);
    // Queued delivery lets the request methods return at once and runs the slots on the worker's
    // event loop. A request made before that loop starts waits in the queue.
    connect(this, &LoadEmotionThread::siganl_loadSysEmo, this, &LoadEmotionThread::slot_loadSysEmo,
            Qt::QueuedConnection);
    connect(this, &LoadEmotionThread::signal_loadDefineEmo, this,
            &LoadEmotionThread::slot_loadDefineEmo, Qt::QueuedConnection);
    connect(this, &LoadEmotionThread::signal_loadCloudEmo, this,
            &LoadEmotionThread::slot_loadCloudEmo, Qt::QueuedConnection);
    qRegisterMetaType<QString>("QString");
}

LoadEmotionThread::~LoadEmotionThread()
{
    // After a load this runs on the worker thread itself, through deleteLater, so it can only ask
    // the loop to end; waiting here would mean a thread waiting for itself.
    m_worker->quit();
}

void LoadEmotionThread::loadSysEmo()
{
    emit siganl_loadSysEmo();
}

void LoadEmotionThread::loadDefineEmo(const QString &group)
{
    emit signal_loadDefineEmo(group);
}

void LoadEmotionThread::loadCloudEmo()
{
    emit signal_loadCloudEmo(0);
}

void LoadEmotionThread::loadPromotionEmo()
{
    // Promotion shares the cloud signal and slot, with type 1 instead of 0, so its image times are
    // read as well.
    emit signal_loadCloudEmo(1);
}

void LoadEmotionThread::slot_loadSysEmo()
{
    LOADER_LOG << "enter loadEmotionByGroup::slot_loadSysEmo";
    // The translated name is both the lookup key and the key in the published table, so readers
    // have to translate the same way.
    for (const char *key : kLoadedSetKeys)
        loadSysEmoByGroup(QObject::tr(key));
    LOADER_LOG << "exit loadEmotionByGroup::slot_loadSysEmo";
    deleteLater();
}

// Rows of a set that fails to parse are simply missing: the empty list is still published and
// replaces an earlier one under the key.
void LoadEmotionThread::loadSysEmoByGroup(const QString &key)
{
    LOADER_LOG << "enter loadEmotionByGroup::loadSysEmoByGroup-strGroup;" << key;
    const QString folder = BuiltinEmoticonTables::setFolder(key);
    const bool isEmoji = key == QObject::tr("emoji");
    const bool isBuiltin = !folder.isEmpty();
    QList<GIFEMOTICON> list;
    Json::Value root;
    if (JsonAccess::parseObject(BuiltinEmoticonTables::setJson(key), &root)) {
        JsonReader reader(root);
        const Json::Value &rows = reader.readArray("emoticons");
        for (const Json::Value &row : rows) {
            JsonReader fields(row);
            GIFEMOTICON record;
            record.explain = isEmoji ? QObject::tr("emotion") : fields.readText("explain");
            record.shortcut = fields.readText("shortcut");
            record.imagePath = folder + QLatin1Char('/') + fields.readText("image");
            record.showImagePath = folder + QLatin1Char('/') + fields.readText("showimage");
            // Inserting replaces, so a shortcut found in two sets keeps the picture and text of
            // the set loaded later; the order of kLoadedSetKeys decides which wins.
            if (isBuiltin) {
                m_codeToPicture.insert(record.shortcut, record.imagePath);
                m_codeToText.insert(record.shortcut, record.explain);
            }
            if (isEmoji) {
                bool ok = false;
                // The code is hexadecimal text, so "1F600" becomes 128512. A code that does not
                // parse as one number leaves the row out of both number maps but still in the
                // list.
                const int number = fields.readText("shortcode").toInt(&ok, 16);
                if (ok) {
                    m_emojiNumberToCode.insert(number, record.shortcut);
                    m_emojiCodeToNumber.insert(record.shortcut, number);
                }
            }
            list.append(record);
        }
    }
    if (AppContext *context = CommonFun::getAppContext()) {
        context->updateEmoticonList([&](QMap<QString, QList<GIFEMOTICON>> &table) {
            table.insert(key, list);
        });
        // These maps grow from set to set, so each call publishes the codes of all sets loaded so
        // far, not just this one's.
        context->setEmoticonNameMap(m_codeToText);
        context->setEmoticonCodeList(m_codeToPicture);
        if (isEmoji) {
            context->setCodeNameMap(m_emojiNumberToCode);
            context->setEmojiCodeMap(m_emojiCodeToNumber);
        }
    }
    LOADER_LOG << "exit loadEmotionByGroup::loadSysEmoByGroup-strGroup;" << key;
}

// The default group is loaded on every request, then the named one if the stored order lists it.
// For an unlisted name only the default group is loaded, and the finish signal is sent all the
// same.
void LoadEmotionThread::slot_loadDefineEmo(const QString &name)
{
    LOADER_LOG << "enter loadEmotionByGroup::slot_loadDefineEmo";
    loadEmoticonByGroup(QObject::tr("default"));
    // This also fills m_groupFolders, which getEmotionFilePath needs to find a custom group's
    // folder, so it has to come before the loop.
    if (m_groupList.isEmpty())
        loadGroupList();
    for (const QString &group : qAsConst(m_groupList)) {
        if (group == name)
            loadEmoticonByGroup(group);
    }
    emit signal_defineEmoLoadedFinish(name);
    LOADER_LOG << "exit loadEmotionByGroup::slot_loadDefineEmo";
    deleteLater();
}

void LoadEmotionThread::loadGroupList()
{
    const EmoticonGroupList stored
        = EmoticonGroupList::read(EmoticonPaths::groupListFile(m_baseFolder));
    m_groupList = stored.order;
    for (auto it = stored.folders.constBegin(); it != stored.folders.constEnd(); ++it)
        m_groupFolders.insert(it.key(), it.value());
}

// Built-in names are tried first, then the default group, whose file lies directly in the user's
// folder; other groups have theirs one folder down, under the stored folder name.
QString LoadEmotionThread::getEmotionFilePath(const QString &key) const
{
    const QString setFile = EmoticonPaths::setFilePath(key);
    if (!setFile.isEmpty())
        return setFile;
    if (key == QObject::tr("default"))
        return QFileInfo(m_baseFolder + QLatin1String("/UserDefine.xml")).absoluteFilePath();
    return QFileInfo(m_baseFolder + QLatin1Char('/') + m_groupFolders.value(key)
                     + QLatin1String("/UserDefine.xml"))
        .absoluteFilePath();
}

QString LoadEmotionThread::getEmotionDir(const QString &key) const
{
    // A group's pictures lie beside its file, so the folder is taken from the file's path.
    return QFileInfo(getEmotionFilePath(key)).absolutePath();
}

void LoadEmotionThread::loadEmoticonByGroup(const QString &key)
{
    LOADER_LOG << "enter loadEmotionByGroup::loadEmoticonByGroup";
    const QString path = getEmotionFilePath(key);
    const QString folder = getEmotionDir(key);
    if (path.isEmpty()) {
        LOADER_LOG << "exit loadEmotionByGroup::loadEmoticonByGroup: file is empty!";
        return;
    }
    QList<EmoticonGroupFile::NodeMap> entries;
    const EmoticonGroupFile::ReadStatus status = EmoticonGroupFile::readEntries(path, &entries);
    if (status == EmoticonGroupFile::OpenFailed && key == QObject::tr("lumexemotion")) {
        LOADER_LOG << "exit loadEmotionByGroup::loadEmoticonByGroup: 加载默认表情失败!";
        return;
    }
    // Returning before anything is published leaves the group's earlier entries in the context as
    // they were.
    if (status != EmoticonGroupFile::ReadOk) {
        LOADER_LOG << "exit loadEmotionByGroup::loadEmoticonByGroup: loadFail! strGroup=" << key;
        return;
    }
    QList<GIFEMOTICON> list;
    QStringList names;
    QSet<QString> seenPaths;
    for (const EmoticonGroupFile::NodeMap &entry : qAsConst(entries)) {
        const QString image = entry.value(QStringLiteral("image"));
        // Only a picture inside the group folder: a name that is not a plain
        // file name is skipped like an empty one.
        if (!EmoticonPaths::isSafePictureName(image))
            continue;
        const QString picturePath = folder + QLatin1Char('/') + image;
        // Every accepted name goes in here, even when the picture is missing or repeated, so this
        // list can be longer than the records. Two entries for a.png give two names but one
        // record.
        names.append(QFileInfo(picturePath).fileName());
        QString previewName;
        const QString showImage = entry.value(QStringLiteral("showimage"));
        if (EmoticonPaths::isSafePictureName(showImage)) {
            // Only the file name of the result is used and joined to the group folder again. An
            // empty result leaves the preview path empty, yet the emoticon is still listed.
            const QString fixed = CommonFun::fixImageSuffix(
                folder + QLatin1Char('/') + showImage, QString(), true);
            previewName = fixed.isEmpty() ? QString() : QFileInfo(fixed).fileName();
        }
        GIFEMOTICON record;
        record.explain = entry.value(QStringLiteral("explain"));
        record.shortcut = entry.value(QStringLiteral("shortcut"));
        record.imagePath = picturePath;
        record.showImagePath
            = previewName.isEmpty() ? QString() : folder + QLatin1Char('/') + previewName;
        // The first entry for a picture wins; later ones with the same path are dropped, along
        // with their shortcut and text.
        if (QFileInfo::exists(picturePath) && !seenPaths.contains(picturePath)) {
            seenPaths.insert(picturePath);
            list.append(record);
        }
    }
    if (list.isEmpty())
        LOADER_LOG << "exit loadEmotionByGroup::loadEmoticonByGroup: 表情为空! strGroup=" << key;
    // Published even when the list is empty, so a group whose pictures are all gone loses its
    // earlier records.
    if (AppContext *context = CommonFun::getAppContext()) {
        context->updateEmoticonList(
            [&](QMap<QString, QList<GIFEMOTICON>> &table) { table.insert(key, list); });
        context->updateEmoticonGroupMap(
            [&](QMap<QString, QStringList> &table) { table.insert(key, names); });
    }
    LOADER_LOG << "exit loadEmotionByGroup::loadEmoticonByGroup";
}

void LoadEmotionThread::slot_loadCloudEmo(int nType)
{
    LOADER_LOG << "enter loadEmotionByGroup::slot_loadCloudEmo";
    loadListFile(nType, true, "slot_loadCloudEmo", "加载云表情失败!");
    deleteLater();
}

void LoadEmotionThread::slot_loadPromptionEmo()
{
    LOADER_LOG << "enter loadEmotionByGroup::slot_loadPromptionEmo";
    loadListFile(1, false, "slot_loadPromptionEmo", "加载大促表情失败!");
    deleteLater();
}

// Type 1 reads the promotion file, type 0 the cloud file. The result is false only when the file
// cannot be opened or parsed; a file without usable entries still returns true and publishes empty
// tables.
bool LoadEmotionThread::loadListFile(int nType, bool withTime, const char *slotName,
                                     const char *openFailure)
{
    const QString prefix = QLatin1String("exit loadEmotionByGroup::") + QLatin1String(slotName);
    const QString path = QFileInfo(m_baseFolder
                                   + (nType == 1 ? QLatin1String("/promption/UserDefine.xml")
                                                 : QLatin1String("/cloud/UserDefine.xml")))
                             .absoluteFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    // Called on every way out, failures included, so a listener is not left waiting. On success it
    // comes after the tables are set, so they can be read as soon as the signal arrives.
    auto finish = [this, nType] {
        if (nType != 0)
            emit signal_PromEmoLoadedFinish();
        else
            emit signal_cloudEmoLoadedFinish();
    };
    QList<EmoticonGroupFile::NodeMap> entries;
    const EmoticonGroupFile::ReadStatus status = EmoticonGroupFile::readEntries(path, &entries);
    if (status == EmoticonGroupFile::OpenFailed) {
        LOADER_LOG << prefix << ": " << QString::fromUtf8(openFailure);
        finish();
        return false;
    }
    if (status == EmoticonGroupFile::ParseFailed) {
        LOADER_LOG << prefix << ": loadFail!";
        finish();
        return false;
    }
    QMap<QString, GIFEMOTICON> records;
    QList<QString> paths;
    for (const EmoticonGroupFile::NodeMap &entry : qAsConst(entries)) {
        const QString imageName = entry.value(QStringLiteral("imagename"));
        if (!EmoticonPaths::isSafePictureName(imageName))
            continue;
        GIFEMOTICON record;
        record.imagePath = folder + QLatin1Char('/') + imageName;
        if (withTime)
            record.imageTime = entry.value(QStringLiteral("imagetime"));
        record.requestId = entry.value(QStringLiteral("requestId"));
        // Records are keyed by request id, so the last entry with an id wins and entries without
        // one share the empty key. The path list keeps them all: two entries with one id give one
        // record and two paths.
        records.insert(record.requestId, record);
        paths.append(record.imagePath);
    }
    if (records.isEmpty())
        LOADER_LOG << prefix << ": 表情为空!";
    AppContext *context = CommonFun::getAppContext();
    if (context && nType != 0) {
        context->setPromotionEmoticonList(records);
    } else if (context) {
        context->setCloudEmoticonList(records);
        context->setCloudPathList(paths);
    }
    finish();
    return true;
}
