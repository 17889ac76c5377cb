/*
 * Looks up built-in emoticon sets in the compiled-in table. A caller's group name goes through
 * findEmoticonSet, which setJson and setFolder share, and the row found supplies the JSON text or
 * the folder; setKeys lists the untranslated keys.
 */
#include "constants/builtinemoticontables.h"

#include "constants/builtinemoticondata.h"

#include <QDir>
#include <QObject>

namespace BuiltinEmoticonTables {
namespace {

// The set keys as the translation tools see them: the sets' names shown to the
// user are their translations.
[[maybe_unused]] const char *const kEmoticonSetKeyTexts[] = {
    QT_TRANSLATE_NOOP("QObject", "lumexemotion"),     QT_TRANSLATE_NOOP("QObject", "classicemotion"),
    QT_TRANSLATE_NOOP("QObject", "dragonballemotion"), QT_TRANSLATE_NOOP("QObject", "smalllionemotion"),
    QT_TRANSLATE_NOOP("QObject", "mavroemotion"),     QT_TRANSLATE_NOOP("QObject", "emoji"),
    QT_TRANSLATE_NOOP("QObject", "lionarriveemotion"), QT_TRANSLATE_NOOP("QObject", "pelemojiemotion"),
};

const BuiltinEmoticonData::BuiltinEmoticonSet *findEmoticonSet(const QString &groupName)
{
    if (groupName.isEmpty())
        return nullptr;
    for (int i = 0; i < BuiltinEmoticonData::kSetCount; ++i) {
        const BuiltinEmoticonData::BuiltinEmoticonSet &set = BuiltinEmoticonData::kSets[i];
        // Translated on each comparison, so a name matches only in the language in use now;
        // without a translation tr gives the key itself, and "emoji" matches "emoji". If two keys
        // translated alike, the earlier row would win.
        if (groupName == QObject::tr(set.key))
            return &set;
    }
    return nullptr;
}

} // namespace

QStringList setKeys()
{
    QStringList keys;
    for (int i = 0; i < BuiltinEmoticonData::kSetCount; ++i)
        keys.append(QString::fromLatin1(BuiltinEmoticonData::kSets[i].key));
    return keys;
}

QString setJson(const QString &groupName)
{
    const BuiltinEmoticonData::BuiltinEmoticonSet *set = findEmoticonSet(groupName);
    return set ? QString::fromUtf8(set->json) : QString();
}

QString setFolder(const QString &groupName)
{
    const BuiltinEmoticonData::BuiltinEmoticonSet *set = findEmoticonSet(groupName);
    // A relative folder is resolved on this call, so the result follows the current directory.
    return set ? QDir(QString::fromLatin1(set->folder)).absolutePath() : QString();
}

} // namespace BuiltinEmoticonTables
