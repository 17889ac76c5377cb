#pragma once

#include "records/feed/menutreedata.h"
#include "records/feed/workbenchfunciddata.h"
#include "records/feed/workbenchroledata.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Json {
class Value;
}

// The results of the workbench menu client's replies, read from a reply's
// root object once its "code" has said "0". Each reader returns false when a
// value has another kind than it reads (a "data", "verId" or "list" that is no
// array, an element that is no object, an object where a text is read, a text
// where a number is read); the results are then incomplete and not used. A
// missing or null array reads as empty.
namespace WorkBenchMenuReader {

// The "code" of a reply as decimal text, judged by HttpReplyReader::judgeCode
// (an integer or decimal text within an int), empty when missing; false for
// anything else (0.0, 4294967296, an object).
bool readCode(const Json::Value &root, QString *code);

// Favourites: each element of "data" by the favourites rule, in order.
bool readFavourites(const Json::Value &root, QList<MenuTreeData> *items);

// Functions: each "funcationId" of "verId" in order, duplicates included; the
// map holds each id's "version", the later one for a duplicate.
bool readFunctionList(const Json::Value &root, QStringList *ids, QMap<QString, QString> *versions);

// Menu trees: for each requested id in the caller's order, the function under
// that key with its "versionCode" and its "menulist"; an id the reply lacks or
// holds as null is left out.
bool readMenuTrees(const Json::Value &root, const QStringList &functionIds,
                   QList<WorkBenchFuncIdData> *items);

// Roles: each element of "list"; a role with id "1" goes to the front, so the
// last of them is foremost and the others follow in reply order.
bool readRoles(const Json::Value &root, QList<WorkBenchRoleData> *items);

} // namespace WorkBenchMenuReader
