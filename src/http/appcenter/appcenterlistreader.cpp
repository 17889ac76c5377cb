/*
 * Turns the JSON arrays of the application lists into records. The public readers walk their array
 * through forEachElement with a lambda that fills one record, adds what the list needs, such as
 * the element's position, and appends it. The first refused element ends the walk. Records are
 * appended without clearing the caller's list, so after a false return it can still hold the
 * entries read before the fault.
 */
#include "appcenter/appcenterlistreader.h"

#include "json/jsonreader.h"

#include <json/value.h>

namespace {

const QString kPublicPortrait
    = QStringLiteral("Resources/images/FriendDetail/ic_portrait_public.png");

// Calls `take` with each element of `result` and its position; false when
// `result` is neither an array nor null, or when `take` refuses an element.
template<typename Take> bool forEachElement(const Json::Value &result, Take take)
{
    // JsonCpp gives a null value for a key that is absent from a const object, so a reply without
    // the list ends here as a success with no records.
    if (result.isNull())
        return true;
    if (!result.isArray())
        return false;
    for (Json::ArrayIndex i = 0; i < result.size(); ++i) {
        // The position counts array elements, not kept records: if the second of three elements is
        // skipped, the kept ones carry 0 and 2.
        if (!take(result[i], int(i)))
            return false;
    }
    return true;
}

// One element read as a list entry of `kind`, the known map given first.
bool readEntry(const Json::Value &element, int kind, const AppCenterListReader::KnownApps &known,
               CApplicationDataNew *record)
{
    record->knownApps = known;
    return record->readAppNode(1, QString(), element, kind);
}

} // namespace

bool AppCenterListReader::readMyApplications(const Json::Value &result, const KnownApps &known,
                                             Records *records)
{
    return forEachElement(result, [&](const Json::Value &element, int index) {
        CApplicationDataNew record;
        if (!readEntry(element, 2, known, &record))
            return false;
        record.commonIndex = index;
        records->append(record);
        return true;
    });
}

bool AppCenterListReader::readPopularApplications(const Json::Value &result, const KnownApps &known,
                                                  Records *records)
{
    return forEachElement(result, [&](const Json::Value &element, int index) {
        CApplicationDataNew record;
        if (!readEntry(element, 1, known, &record))
            return false;
        record.popularIndex = index;
        // A record of node type 0 is replaced by its children. A group at position 2 with three
        // children gives three records, all with popularIndex 2; a group without children gives
        // none.
        if (record.nodeType != 0) {
            records->append(record);
            return true;
        }
        // Each child is copied because its index is changed before it is appended; qAsConst keeps
        // the loop from detaching the list.
        for (CApplicationDataNew child : qAsConst(record.children)) {
            child.popularIndex = index;
            records->append(child);
        }
        return true;
    });
}

bool AppCenterListReader::readRecommendedApplications(const Json::Value &result,
                                                      const KnownApps &known, Records *records)
{
    return forEachElement(result, [&](const Json::Value &element, int index) {
        CApplicationDataNew record;
        if (!readEntry(element, 0, known, &record))
            return false;
        // Leaving an element out is no fault, so the lambda still returns true and the walk goes
        // on. The test is for a substring, so the portrait is also recognised behind a longer
        // path.
        if (!record.iconPath.isEmpty() && !record.iconPath.contains(kPublicPortrait)) {
            record.commonIndex = index;
            records->append(record);
        }
        return true;
    });
}

bool AppCenterListReader::readIntelligentApplications(const Json::Value &result,
                                                      const KnownApps &known, Records *records)
{
    return forEachElement(result, [&](const Json::Value &element, int index) {
        CApplicationDataNew record;
        if (!readEntry(element, 6, known, &record))
            return false;
        record.intelligent = true;
        record.intelligentIndex = index;
        records->append(record);
        return true;
    });
}

bool AppCenterListReader::readCentreEntries(const Json::Value &result, const KnownApps &known,
                                            Records *records)
{
    return forEachElement(result, [&](const Json::Value &element, int index) {
        CApplicationDataNew record;
        if (!readEntry(element, 4, known, &record))
            return false;
        record.listIndex = index;
        records->append(record);
        return true;
    });
}

bool AppCenterListReader::readSearchResults(const Json::Value &result, Records *records)
{
    // Stands in for a null element, which is then read as an object without keys. Being static, it
    // outlives the readers that refer to it.
    static const Json::Value noKeys(Json::objectValue);
    return forEachElement(result, [&](const Json::Value &element, int) {
        JsonReader in(element.isNull() ? noKeys : element);
        CApplicationDataNew record;
        record.appCode = in.readText("appCode");
        record.name = in.readText("name");
        record.isAdded = in.readBool("isAdded");
        record.description = in.readText("description");
        record.pcUrl = in.readText("pcUrl");
        record.setIcon(in.readText("icon"));
        record.frequentlyUsed = in.readBool("frequentlyUsed");
        record.nodeType = 2;
        record.defaultNavigator = in.readBool("defaultNavigator");
        // Asked once after all the reads. A wrong value ends the whole list with false, while an
        // empty code merely drops this element.
        if (in.failed())
            return false;
        if (!record.appCode.isEmpty())
            records->append(record);
        return true;
    });
}

bool AppCenterListReader::readGroupTree(const Json::Value &result, const QString &groupId,
                                        Records *records)
{
    return forEachElement(result, [&](const Json::Value &element, int) {
        CApplicationDataNew record;
        if (!record.readGroupTreeNode(QString(), element, 4))
            return false;
        // Set after the node is read, so that nothing the reading stores there can replace the
        // group's id.
        record.parentId = groupId;
        records->append(record);
        return true;
    });
}
