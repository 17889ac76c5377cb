#include "org/orgreplyreader.h"

#include "json/jsonaccess.h"
#include "json/jsonreader.h"
#include "org/presencerules.h"
#include "pinyin/cchcharactertopp.h"

namespace {

// The reads of one reply, sharing the first error.
class OrgWalk
{
public:
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    void fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = what;
    }

    // The reader's failure, if any, becomes the walk's.
    void check(const JsonReader &reader, const char *where)
    {
        if (reader.failed())
            fail(QLatin1String(where) + QLatin1String(": ") + reader.error());
    }

    bool readRoot(const Json::Value &root, qint64 *code)
    {
        if (!root.isObject()) {
            fail(QStringLiteral("the root is %1, not an object").arg(JsonAccess::typeName(root)));
            return false;
        }
        bool wrong = false;
        *code = JsonAccess::toInt64Strict(root["code"], 0, &wrong);
        if (wrong)
            fail(QStringLiteral("\"code\" is %1, not an integer")
                     .arg(JsonAccess::typeName(root["code"])));
        return !wrong;
    }

    // The array `key` of `object`: empty when missing or null, an error when
    // it is something else.
    const Json::Value &array(const Json::Value &object, const char *key)
    {
        JsonReader reader(object);
        const Json::Value &value = reader.readArray(key);
        check(reader, key);
        return value;
    }

    void readDepartment(const Json::Value &entry, OrgElementList *list)
    {
        JsonReader reader(entry);
        OrgElement department;
        department.elementId = reader.readText("orgId");
        department.name = reader.readText("orgName");
        department.parentId = reader.readText("parentId");
        department.spelling = reader.readText("spelling");
        check(reader, "org");
        completeSpelling(&department);
        list->append(department);
    }

    void readEmployee(const Json::Value &entry, OrgElementList *list)
    {
        JsonReader reader(entry);
        OrgElement employee;
        employee.elementId = reader.readText("userId");
        employee.name = reader.readText("nickName");
        employee.spelling = reader.readText("empChSpell");
        employee.parentId = reader.readText("orgId");
        employee.email = reader.readText("email");
        employee.photoName = reader.readText("photoName");
        employee.employeeCode = reader.readText("employeeCode");
        employee.duty = reader.readText("duty");
        check(reader, "emp");
        const PresenceRules::Values presence
            = PresenceRules::organisation(presenceEntries(reader.readArray("presence")));
        check(reader, "emp");
        employee.pcShowType = presence.pcShowType;
        employee.mobileType = presence.mobileType;
        employee.isEmployee = true;
        completeSpelling(&employee);
        list->append(employee);
    }

    // One level of a branch: its departments, each followed by its own
    // branch, then its employees.
    void readChildren(const Json::Value &children, OrgElementList *list)
    {
        if (!children.isObject()) {
            fail(QStringLiteral("\"children\" is %1, not an object")
                     .arg(JsonAccess::typeName(children)));
            return;
        }
        for (const Json::Value &entry : array(children, "org")) {
            readDepartment(entry, list);
            if (failed())
                return;
            const Json::Value &grandChildren = entry["children"];
            if (!grandChildren.empty()) // null, {} and [] hold no branch
                readChildren(grandChildren, list);
            if (failed())
                return;
        }
        readEmployees(children, list);
    }

    void readDepartments(const Json::Value &object, OrgElementList *list)
    {
        for (const Json::Value &entry : array(object, "org")) {
            if (failed())
                return;
            readDepartment(entry, list);
        }
    }

    void readEmployees(const Json::Value &object, OrgElementList *list)
    {
        for (const Json::Value &entry : array(object, "emp")) {
            if (failed())
                return;
            readEmployee(entry, list);
        }
    }

    QList<PresenceRules::Entry> presenceEntries(const Json::Value &list)
    {
        QList<PresenceRules::Entry> entries;
        for (const Json::Value &item : list) {
            JsonReader reader(item);
            PresenceRules::Entry entry;
            entry.available = reader.readBool("av");
            entry.show = reader.readText("show");
            entry.platform = reader.readText("pt");
            entry.resource = reader.readText("rsc");
            check(reader, "presence");
            entries.append(entry);
        }
        return entries;
    }

    static void completeSpelling(OrgElement *element)
    {
        if (element->spelling.isEmpty() && !element->name.isEmpty())
            element->spelling = CChCharacterToPP::toPinyin(element->name, false);
    }

private:
    QString m_error;
};

template<typename R> R finished(R result, const OrgWalk &walk)
{
    if (walk.failed()) {
        R failedResult;
        failedResult.error = walk.error();
        return failedResult;
    }
    result.ok = true;
    return result;
}

template<typename R> R parseFailure(const QString &error)
{
    R result;
    result.error = QStringLiteral("not JSON: ") + error;
    return result;
}

} // namespace

OrgReplyReader::Result OrgReplyReader::readTree(const Json::Value &root)
{
    OrgWalk walk;
    Result result;
    if (walk.readRoot(root, &result.code)) {
        walk.readDepartments(root, &result.elements);
        walk.readEmployees(root, &result.elements);
    }
    return finished(result, walk);
}

OrgReplyReader::Result OrgReplyReader::readLocation(const Json::Value &root)
{
    OrgWalk walk;
    Result result;
    if (!walk.readRoot(root, &result.code))
        return finished(result, walk);
    const Json::Value &location = root["location"];
    OrgElement department;
    department.authType = 0;
    if (!location.isNull()) {
        JsonReader reader(location);
        department.elementId = reader.readText("orgId");
        department.name = reader.readText("orgName");
        department.parentId = reader.readText("parentId");
        department.spelling = reader.readText("spelling");
        department.authType = reader.readInt("authType");
        walk.check(reader, "location");
        OrgWalk::completeSpelling(&department);
    }
    result.elements.append(department);
    if (!walk.failed() && !location.isNull() && !location["children"].isNull())
        walk.readChildren(location["children"], &result.elements);
    return finished(result, walk);
}

OrgReplyReader::PresenceResult OrgReplyReader::readPresences(const Json::Value &root)
{
    OrgWalk walk;
    PresenceResult result;
    if (!walk.readRoot(root, &result.code))
        return finished(result, walk);
    for (const Json::Value &entry : walk.array(root, "data")) {
        JsonReader reader(entry);
        const QString userId = reader.readText("userId");
        QList<PresenceRules::Entry> entries;
        for (const Json::Value &item : reader.readArray("presenceList")) {
            JsonReader itemReader(item);
            PresenceRules::Entry presence;
            presence.available = itemReader.readText("available") == QLatin1String("true");
            presence.show = itemReader.readText("show");
            presence.platform = itemReader.readText("platform");
            presence.resource = itemReader.readText("resource");
            walk.check(itemReader, "presenceList");
            entries.append(presence);
        }
        walk.check(reader, "data");
        if (walk.failed())
            break;
        result.presences.insert(userId, PresenceRules::batch(entries));
    }
    return finished(result, walk);
}

OrgReplyReader::Result OrgReplyReader::readTree(const QByteArray &body)
{
    Json::Value root;
    QString error;
    if (!JsonAccess::parse(body, &root, &error))
        return parseFailure<Result>(error);
    return readTree(root);
}

OrgReplyReader::Result OrgReplyReader::readLocation(const QByteArray &body)
{
    Json::Value root;
    QString error;
    if (!JsonAccess::parse(body, &root, &error))
        return parseFailure<Result>(error);
    return readLocation(root);
}

OrgReplyReader::PresenceResult OrgReplyReader::readPresences(const QByteArray &body)
{
    Json::Value root;
    QString error;
    if (!JsonAccess::parse(body, &root, &error))
        return parseFailure<PresenceResult>(error);
    return readPresences(root);
}
