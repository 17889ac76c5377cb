// The readers of the workbench entry: the lists' entries (readAppNode) and
// the trees' nodes (readWorkbenchNode and its two variants).
#include "records/feed/capplicationdatanew.h"

#include "core/commonfun.h"
#include "json/jsonreader.h"

#include <json/value.h>

#include <limits>

namespace {

// A null node reads as an object without keys: every field keeps its default.
const Json::Value &appNodeObject(const Json::Value &node)
{
    // Static because a reference to it is returned; a local value would be gone before the reader
    // used it.
    static const Json::Value empty(Json::objectValue);
    return node.isNull() ? empty : node;
}

// Dot-separated decimal numbers, each of one or more digits.
bool isNumericVersion(const QString &version)
{
    if (version.isEmpty())
        return false;
    // Tracks whether the current number has a digit yet. It is cleared at each dot, so ".1",
    // "1..2" and "1." are all refused.
    bool digitSeen = false;
    for (const QChar c : version) {
        if (c == QLatin1Char('.')) {
            if (!digitSeen)
                return false;
            digitSeen = false;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digitSeen = true;
        } else {
            return false;
        }
    }
    return digitSeen;
}

// Compares two runs of digits by value, whatever their length.
int compareVersionNumbers(QStringView left, QStringView right)
{
    // Leading zeros go first so that the length can decide: "010" becomes "10", which is longer
    // than "9" and therefore greater. The last digit stays, so "000" compares as "0".
    while (left.size() > 1 && left.front() == QLatin1Char('0'))
        left = left.mid(1);
    while (right.size() > 1 && right.front() == QLatin1Char('0'))
        right = right.mid(1);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

// Whether `known` is older than `fresh`. Versions of numbers compare number
// by number (1.2 before 1.10, 9 before 10, 1.2 before 1.2.1, a missing number
// counting as 0); any other text compares as text.
bool versionBefore(const QString &known, const QString &fresh)
{
    // One side that is not numeric is enough to compare both as text: "1.9" is then not before
    // "1.10b", because "9" sorts after "1".
    if (!isNumericVersion(known) || !isNumericVersion(fresh))
        return known < fresh;
    const QVector<QStringRef> knownParts = known.splitRef(QLatin1Char('.'));
    const QVector<QStringRef> freshParts = fresh.splitRef(QLatin1Char('.'));
    // A named string, since the views below only point into it and need it alive for the whole
    // loop.
    const QString zero = QStringLiteral("0");
    for (int i = 0; i < qMax(knownParts.size(), freshParts.size()); ++i) {
        const QStringView left = i < knownParts.size() ? QStringView(knownParts.at(i)) : zero;
        const QStringView right = i < freshParts.size() ? QStringView(freshParts.at(i)) : zero;
        if (const int order = compareVersionNumbers(left, right))
            return order < 0;
    }
    // No number differed, so the versions are equal and the known one is not older: "1.2" against
    // "1.2.0" ends here.
    return false;
}

// The parent field a kind files an entry under.
QString *parentFieldOf(CApplicationDataNew *record, int kind, bool fiveWithTwo)
{
    // Kind 5 shares the field of kind 2 only when the flag is set. The one call that clears it is
    // in a branch kind 5 does not reach.
    if (kind == 2 || (fiveWithTwo && kind == 5))
        return &record->commonParentId;
    if (kind == 1)
        return &record->popularParentId;
    return &record->parentId;
}

} // namespace

// Reads one node and, for groups, calls itself for the entries inside, one level deeper. Type "1"
// is a group, "2" a content group, and other values, a missing type included, an application. A
// failure does not stop the reading: it is remembered and returned at the end. knownApps has to be
// filled before the call, as versions are compared against it and it is passed down to the
// children.
bool CApplicationDataNew::readAppNode(short lvl, const QString &parentCode, const Json::Value &node,
                                      int kind)
{
    JsonReader in(appNodeObject(node));
    // A recommended entry ends here with five keys read. "type" is not looked at, so nodeType,
    // level and the parent fields stay as they were.
    if (kind == 0) {
        appCode = in.readText("appCode");
        pcUrl = in.readText("pcUrl");
        name = in.readText("name");
        setIcon(in.readText("icon"));
        defaultNavigator = in.readBool("defaultNavigator");
        return !in.failed();
    }

    bool ok = true;
    name = in.readText("name");
    setIcon(in.readText("icon"));
    level = lvl;
    defaultNavigator = in.readBool("defaultNavigator");
    frequentlyUsed = kind == 1;
    const QString type = in.readText("type");
    const short childLevel = short(lvl + 1);

    if (type == QLatin1String("1")) {
        nodeType = 1;
        appCode = in.readText("id");
        // A group at the top has no parent code and is filed under itself: id "7" with an empty
        // parentCode puts "7" in the parent field.
        const QString ownOrParent = parentCode.isEmpty() ? appCode : parentCode;
        if (kind == 4)
            isAdded = in.readBool("isAdded");
        *parentFieldOf(this, kind, true) = ownOrParent;
        const bool remindsGroup = kind == 1 || kind == 2 || kind == 5;
        // For these kinds the group's update flag starts cleared and is raised below by the
        // children; one child with an update is enough.
        if (remindsGroup) {
            remind = true;
            hasUpdate = false;
        }
        if (kind == 5) {
            // A single object here; readObject notes any other kind.
            const Json::Value &single = in.readObject("child");
            // Only a real object becomes a child; with a missing or null one the group stays
            // without children.
            if (in.value("child").isObject()) {
                CApplicationDataNew child;
                child.knownApps = knownApps;
                // The call stands left of && so that it runs even after an earlier failure; the
                // other way round, the child would be skipped and appended blank.
                ok = child.readAppNode(childLevel, appCode, single, 5) && ok;
                hasUpdate = hasUpdate || child.hasUpdate;
                children.append(child);
            }
        } else {
            const Json::Value &list = in.readArray("child");
            for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                CApplicationDataNew child;
                // Passed on before reading, because the child looks up its own version in it. QMap
                // shares its data between copies, so this stays cheap.
                child.knownApps = knownApps;
                ok = child.readAppNode(childLevel, appCode, list[i], kind) && ok;
                // The position in the reply, from 0, goes to the index that belongs to the list
                // being read, so the same application can hold a different place in each list.
                if (kind == 2)
                    child.commonIndex = int(i);
                else if (kind == 1)
                    child.popularIndex = int(i);
                else
                    child.listIndex = int(i);
                // With other kinds, such as 4, an update in a child does not reach the group's
                // flag.
                if ((kind == 1 || kind == 2) && child.hasUpdate)
                    hasUpdate = true;
                children.append(child);
            }
        }
    } else if (type == QLatin1String("2")) {
        nodeType = 0;
        contentGroupName = name;
        if (kind == 4)
            isAdded = in.readBool("isAdded");
        if (kind == 5) {
            const Json::Value &single = in.readObject("content");
            if (in.value("content").isObject()) {
                CApplicationDataNew child;
                child.knownApps = knownApps;
                // The empty parent code makes an application inside file under its own appCode; no
                // id is read for a content group that could serve instead.
                ok = child.readAppNode(childLevel, QString(), single, 5) && ok;
                hasUpdate = hasUpdate || child.hasUpdate;
                children.append(child);
            }
        } else {
            const Json::Value &list = in.readArray("content");
            for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                CApplicationDataNew child;
                child.knownApps = knownApps;
                if (kind == 4) {
                    ok = child.readAppNode(childLevel, QString(), list[i], 4) && ok;
                    child.listIndex = int(i);
                } else {
                    // Built from the element's own keys; a known application
                    // gives its name, icon, version and reminder.
                    JsonReader element(appNodeObject(list[i]));
                    child.appCode = element.readText("appCode");
                    child.name = element.readText("name");
                    child.setIcon(element.readText("icon"));
                    child.pcUrl = element.readText("pcUrl");
                    child.defaultNavigator = element.readBool("defaultNavigator");
                    ok = !element.failed() && ok;
                    *parentFieldOf(&child, kind, false) = child.appCode;
                    if (kind == 1)
                        child.frequentlyUsed = true;
                    const auto known = knownApps.constFind(child.appCode);
                    // The known application's values replace those just read, even where they are
                    // empty. An unknown code keeps the element's own values and the default level,
                    // version and reminder.
                    if (known != knownApps.constEnd()) {
                        child.name = known->name;
                        child.setIcon(known->icon);
                        child.level = known->level;
                        // Has to follow setIcon, which derives iconPath itself; in the opposite
                        // order the derived path would replace the known one.
                        child.iconPath = known->iconPath;
                        child.description = known->description;
                        child.pcUrl = known->pcUrl;
                        child.remind = known->remind;
                        child.version = known->version;
                        child.hasUpdate = known->hasUpdate;
                        child.isAdded = known->isAdded;
                    }
                }
                child.inContentGroup = true;
                child.contentGroupName = name;
                // The place inside the content group is recorded for all kinds handled here, while
                // listIndex is set for kind 4 alone.
                child.contentIndex = int(i);
                children.append(child);
            }
        }
    } else {
        nodeType = 2;
        appCode = in.readText("appCode");
        *parentFieldOf(this, kind, true) = parentCode.isEmpty() ? appCode : parentCode;
        if (kind == 6)
            recommend = in.readBool("recommend");
        description = in.readText("description");
        pcUrl = in.readText("pcUrl");
        frequentlyUsed = in.readBool("frequentlyUsed") || kind == 1;
        remind = in.readBool("remind");
        version = in.readText("version");
        if (!remind) {
            hasUpdate = false;
        } else {
            const auto known = knownApps.constFind(appCode);
            // An update already noted stays noted; otherwise the versions decide, so known "1.2"
            // against a fresh "1.10" gives true. A known entry without a version gives false, and
            // an application that is not known leaves the flag as it was.
            if (known != knownApps.constEnd())
                hasUpdate = !known->version.isEmpty()
                    && (known->hasUpdate || versionBefore(known->version, version));
        }
        if (kind == 4)
            isAdded = in.readBool("isAdded");
    }
    return !in.failed() && ok;
}

bool CApplicationDataNew::readWorkbenchNode(const QString &sortPrefix, const Json::Value &node,
                                            int kind)
{
    // The 0 only starts the count passed down to the children; in this variant a group's level
    // comes from "pclevel".
    return readTreeNode(TreeVariant::Workbench, 0, sortPrefix, node, kind);
}

bool CApplicationDataNew::readGroupTreeNode(const QString &sortPrefix, const Json::Value &node,
                                            int kind)
{
    return readTreeNode(TreeVariant::GroupTree, 0, sortPrefix, node, kind);
}

bool CApplicationDataNew::readWorkbenchNodeAtLevel(short lvl, const QString &sortPrefix,
                                                   const Json::Value &node, int kind)
{
    return readTreeNode(TreeVariant::AtLevel, lvl, sortPrefix, node, kind);
}

// Shared body of the three tree readers; the variant decides how a group is recognised and where
// its level, count and names come from. A group reads its children through this same method and
// hands them its sort key as prefix. As in readAppNode, failures are gathered while the reading
// goes on.
bool CApplicationDataNew::readTreeNode(TreeVariant variant, short levelArgument,
                                       const QString &sortPrefix, const Json::Value &node, int kind)
{
    JsonReader in(appNodeObject(node));
    const QString groupId = in.readText("groupId");
    const QString code = in.readText("appCode");
    const QString nodeName = in.readText("name");
    defaultNavigator = in.readBool("defaultNavigator");
    global = in.readBool("global");
    // The mark puts global entries ahead of the others under the same prefix. It stands before the
    // number from "pcSort" and so outweighs it.
    const QString prefix = sortPrefix + (global ? QLatin1Char('1') : QLatin1Char('2'));

    // Only the first reader takes a null "groupType" for a group.
    const bool groupTypeGiven = in.has("groupType");
    const int groupType = in.readInt("groupType");
    // A node with an appCode is an application whatever its groupType, and so is a node whose
    // groupType is -1.
    const bool isGroup = (groupTypeGiven || variant == TreeVariant::Workbench) && groupType != -1
        && code.isEmpty();

    bool ok = true;
    if (isGroup) {
        setIcon(in.readText("icon"));
        appCode = groupId;
        // Must be set before the loop, since a child's key is this key followed by the child's own
        // mark and number. Sorting by key thus places a group directly before its contents.
        sortKey = prefix + CommonFun::zeroPad4(in.readInt("pcSort"));
        level = variant == TreeVariant::AtLevel ? levelArgument : in.readInt("pclevel");
        name = nodeName;
        nodeType = 1;
        showName = in.readBool("showName");
        immutable = in.readBool("immutable");
        isAdd = in.readBool("isAdd");
        const Json::Value &list = in.readArray("child");
        if (variant != TreeVariant::GroupTree) {
            if (in.has("count")) {
                const int given = in.readInt("count");
                // A count of 40000 exceeds the limit of 32767: the record fails and the field
                // keeps its value, where a bare cast would store a different number. The children
                // are still read.
                if (given < std::numeric_limits<short>::min()
                    || given > std::numeric_limits<short>::max())
                    ok = false;
                else
                    count = short(given);
            } else {
                count = short(list.size());
            }
        }
        const short childLevel = short(levelArgument + 1);
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            CApplicationDataNew child;
            child.knownApps = knownApps;
            ok = child.readTreeNode(variant, childLevel, sortKey, list[i], kind) && ok;
            // Set here by the parent, because the tree reader does not fill its own parentId; the
            // topmost node's is therefore left untouched.
            child.parentId = appCode;
            // The child has already taken in the reminders of its own children by now, so they
            // rise from the leaves to the top one level at a time.
            if (kind == 3)
                applyGroupReminder(child);
            children.append(child);
        }
    } else {
        appCode = code;
        if (variant != TreeVariant::AtLevel) {
            name = nodeName;
            menuName = in.readText("menuName");
        }
        description = in.readText("description");
        setIcon(in.readText("icon"));
        pcUrl = in.readText("pcUrl");
        remindVersion = in.readInt("remindVersion");
        subject = in.readText("subject");
        contactWay = in.readText("contactWay");
        isAdd = in.readBool("isAdd");
        // Needs remindVersion from above; called earlier, it would see 0 on a fresh record and
        // show no reminder.
        applyRemindVersion(appCode, kind);
        subType = in.readInt("subType");
        sortKey = prefix + CommonFun::zeroPad4(in.readInt("pcSort"));
        nodeType = 2;
        // Compared as text, so only the exact word counts: "True" or "1" gives false.
        bindService = in.readText("bindService") == QLatin1String("true");
    }
    return !in.failed() && ok;
}

void CApplicationDataNew::applyGroupReminder(const CApplicationDataNew &child)
{
    // Once one child is new the group stays new, and this branch then only adds updates: a later
    // child without reminders clears nothing.
    if (child.isNew || isNew) {
        isNew = true;
        hasUpdate = child.hasUpdate || hasUpdate;
    } else if (child.hasUpdate) {
        // An update in a child that is not new does not mark the group by itself; the flag is
        // taken from the group's own known entry, and without one it stays as it was.
        const auto known = knownApps.constFind(appCode);
        if (known != knownApps.constEnd())
            hasUpdate = known->hasUpdate;
    }
}

void CApplicationDataNew::applyRemindVersion(const QString &code, int kind)
{
    if (kind != 3 || knownApps.contains(code))
        return;
    // An unknown entry with remindVersion 3 becomes updated and new; 0 or a negative number clears
    // both flags.
    hasUpdate = remindVersion > 0;
    isNew = hasUpdate;
}
