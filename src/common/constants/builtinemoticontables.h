#pragma once

#include <QString>
#include <QStringList>

// The eight built-in emoticon sets, looked up by group name: a name matches a
// set when it equals QObject::tr of the set key ("lumexemotion", ...), as the
// emoticon loader and the picker compare them.
namespace BuiltinEmoticonTables {

// The eight set keys, in the order of the compiled-in tables.
QStringList setKeys();
// The set's JSON text {"emoticons": [...]}; an empty text for any other name
// ("default", a custom group, "cloudImg", "").
QString setJson(const QString &groupName);
// The absolute path of the set folder (against the current directory, which
// start-up makes the program folder); an empty text for any other name.
QString setFolder(const QString &groupName);

} // namespace BuiltinEmoticonTables
