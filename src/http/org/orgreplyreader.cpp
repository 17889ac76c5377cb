/*
 * Turns organisation and presence replies into flat record lists or a map by user, with one error
 * for a whole reply. A tree or location body is first read straight from its text by the functions
 * in orgText; where these return nothing, it is parsed into a jsoncpp tree and walked by an
 * OrgWalk, the way that words the errors. Batch presences take the tree way only. Both ways have
 * to give the same records in the same order, so a changed key, default or order belongs in both.
 * Reading may go on after a failure; half-made records are dropped at the end.
 */
#include "org/orgreplyreader.h"

#include "json/jsonaccess.h"
#include "json/jsonpullvalue.h"
#include "json/jsonreader.h"
#include "org/presencerules.h"
#include "pinyin/cchcharactertopp.h"

#include <limits>

namespace {

// The reads of one reply, sharing the first error.
class OrgWalk
{
public:
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Later messages are ignored, so callers may go on reading after an error without losing the
    // one that came first.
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
        // The type is tested first because jsoncpp's lookup by name accepts only an object or
        // null.
        if (!root.isObject()) {
            fail(QStringLiteral("the root is %1, not an object").arg(JsonAccess::typeName(root)));
            return false;
        }
        // A missing code gives the default 0, so `wrong` is needed to tell a code of another type
        // from it; only that is an error.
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
        // The returned reference outlives `reader`, so it has to point into the tree or at a
        // lasting empty value, never into the reader itself.
        JsonReader reader(object);
        const Json::Value &value = reader.readArray(key);
        check(reader, key);
        return value;
    }

    // The reader is asked about errors once, after the last text. The record is appended even if
    // that check fails, since finished() drops the whole list of a failed walk.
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

    // An employee's "orgId" becomes parentId, the field that also links a department to its
    // parent, so both kinds of record hang in one tree by id.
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
        // Checked before the presences, so an error in the texts is reported ahead of one inside a
        // presence entry. The second check below catches a "presence" that is no array.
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
        // Both callers have passed over null already, so whatever else is no object is an error
        // here.
        if (!children.isObject()) {
            fail(QStringLiteral("\"children\" is %1, not an object")
                     .arg(JsonAccess::typeName(children)));
            return;
        }
        // With D1 holding department D2 and employee E1, a sibling D3, and an employee E0 on this
        // level, the list becomes D1, D2, E1, D3, E0.
        for (const Json::Value &entry : array(children, "org")) {
            readDepartment(entry, list);
            if (failed())
                return;
            const Json::Value &grandChildren = entry["children"];
            // A number or a filled array is not empty(), so it goes on to readChildren and is
            // refused there.
            if (!grandChildren.empty()) // null, {} and [] hold no branch
                readChildren(grandChildren, list);
            if (failed())
                return;
        }
        readEmployees(children, list);
    }

    // A department's "children" are left unread here, whatever their type; the text reading does
    // the same for the kind Listed.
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

    // A bad item does not end the loop: its error is in the walk by then, and the records are
    // dropped later.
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

    // Static and public so that the text reading can share it without a walk. A spelling that was
    // sent is kept; without a name there is nothing to convert and it stays empty.
    static void completeSpelling(OrgElement *element)
    {
        if (element->spelling.isEmpty() && !element->name.isEmpty())
            element->spelling = CChCharacterToPP::toPinyin(element->name, false);
    }

private:
    QString m_error;
};

// The reading of plain replies straight from the text (JsonPullValue): the
// records the tree walk gives, or false wherever it is to judge the reply.
namespace orgText {

using namespace JsonPullValue;

// These keys and fields must match those of OrgWalk::readDepartment. A key left out here would be
// skipped without an error, and a plain reply would never reach the tree walk that knows it. The
// employee and presence tables below have the same tie.
const TextField<OrgElement> kDepartmentTexts[] = {
    { "orgId", &OrgElement::elementId },
    { "orgName", &OrgElement::name },
    { "parentId", &OrgElement::parentId },
    { "spelling", &OrgElement::spelling },
};

const TextField<OrgElement> kEmployeeTexts[] = {
    { "userId", &OrgElement::elementId },
    { "nickName", &OrgElement::name },
    { "empChSpell", &OrgElement::spelling },
    { "orgId", &OrgElement::parentId },
    { "email", &OrgElement::email },
    { "photoName", &OrgElement::photoName },
    { "employeeCode", &OrgElement::employeeCode },
    { "duty", &OrgElement::duty },
};

const TextField<PresenceRules::Entry> kPresenceTexts[] = {
    { "show", &PresenceRules::Entry::show },
    { "pt", &PresenceRules::Entry::platform },
    { "rsc", &PresenceRules::Entry::resource },
};

// `seen` marks the keys met, so that a repeated one ends the read and leaves the reply to the
// tree. The bits given to firstTime next to a text table (8, 16 and 17) lie beyond the tables'
// lengths of 3, 8 and 4, as both use the same variable.
bool readPresence(JsonPullReader &json, QList<PresenceRules::Entry> *entries)
{
    return readArray(json, [&] {
        PresenceRules::Entry entry;
        clearTexts(kPresenceTexts, &entry);
        quint64 seen = 0;
        const bool read = readObject(json, [&](QLatin1String key) {
            // An empty optional means that the key is not in the table, so the tests below go on.
            // A held value is the outcome of reading the text, and false ends the object.
            if (const std::optional<bool> text
                = readTextField(json, key, kPresenceTexts, &entry, &seen))
                return *text;
            if (key == QLatin1String("av"))
                return firstTime(&seen, 8) && readOptionalBool(json, &entry.available);
            return json.skip();
        });
        entries->append(entry);
        return read;
    });
}

bool readEmployee(JsonPullReader &json, OrgElementList *list)
{
    // Filled in place: nothing else joins the list meanwhile.
    list->append(OrgElement());
    OrgElement &employee = list->last();
    clearTexts(kEmployeeTexts, &employee);
    QList<PresenceRules::Entry> presence;
    quint64 seen = 0;
    const bool read = readObject(json, [&](QLatin1String key) {
        if (const std::optional<bool> text
            = readTextField(json, key, kEmployeeTexts, &employee, &seen))
            return *text;
        if (key == QLatin1String("presence"))
            return firstTime(&seen, 16) && readPresence(json, &presence);
        return json.skip();
    });
    // Folded after the whole object is read, as "presence" may stand anywhere in it; without that
    // key the list is empty and both values are 0.
    const PresenceRules::Values values = PresenceRules::organisation(presence);
    employee.pcShowType = values.pcShowType;
    employee.mobileType = values.mobileType;
    employee.isEmployee = true;
    OrgWalk::completeSpelling(&employee);
    // On false a partly filled record stays in the list; the outermost reader then returns no
    // result and its list is discarded.
    return read;
}

enum DepartmentKind {
    Listed, // of the tree reply: its "children" are not read
    InBranch, // followed by its branch
    Located, // the located one: its "authType", then its branch
};

// Declared ahead because a branch is read in a circle: readDepartment, readChildren,
// readLevelMember and readDepartment again.
bool readChildren(JsonPullReader &json, OrgElementList *list);

bool readDepartment(JsonPullReader &json, DepartmentKind kind, OrgElementList *list)
{
    // Its place comes before its branch, which joins the list as it is read.
    const int index = list->size();
    // An empty record holds the place and the finished one is moved in by index at the end. A
    // reference would not do: the branch appends to the same list, which may move its storage.
    list->append(OrgElement());
    OrgElement department;
    // Set before the read, so a located department without "authType" ends with 0, as in the tree
    // walk; the other kinds keep OrgElement's own default.
    if (kind == Located)
        department.authType = 0;
    clearTexts(kDepartmentTexts, &department);
    quint64 seen = 0;
    const bool read = readObject(json, [&](QLatin1String key) {
        if (const std::optional<bool> text
            = readTextField(json, key, kDepartmentTexts, &department, &seen))
            return *text;
        if (kind == Located && key == QLatin1String("authType"))
            return firstTime(&seen, 16) && readOptionalInt(json, &department.authType);
        if (kind != Listed && key == QLatin1String("children")) {
            // An object, or null: the tree takes an empty array too where
            // it is nested, and refuses other values, so both are left to it.
            return firstTime(&seen, 17)
                && (json.peek() == JsonPullReader::Null ? json.skip() : readChildren(json, list));
        }
        return json.skip();
    });
    OrgWalk::completeSpelling(&department);
    (*list)[index] = std::move(department);
    return read;
}

// One level's "org" (each department with its branch unless `kind` is Listed)
// and "emp" into `list`: departments first, so employees given before them
// wait in `employeesFirst` for the caller to add.
bool readLevelMember(JsonPullReader &json, QLatin1String key, DepartmentKind kind,
                     OrgElementList *list, OrgElementList *employeesFirst, quint64 *seen)
{
    // The bit of `seen` that says "org" was met on this level; the test for "emp" below reads it.
    constexpr int departmentsRead = 20;
    if (key == QLatin1String("org")) {
        return firstTime(seen, departmentsRead)
            && readArray(json, [&] { return readDepartment(json, kind, list); });
    }
    if (key == QLatin1String("emp")) {
        // With "org" before "emp" the employees can join the list at once. With "emp" first, or no
        // "org" at all, they wait, so {"emp":[E],"org":[D]} still ends as D, E.
        OrgElementList *employees = *seen & (quint64(1) << departmentsRead) ? list : employeesFirst;
        return firstTime(seen, 21)
            && readArray(json, [&] { return readEmployee(json, employees); });
    }
    return json.skip();
}

bool readChildren(JsonPullReader &json, OrgElementList *list)
{
    // Each level has its own waiting list and its own `seen`, so early employees land after the
    // departments and branches of their level, not at the end of the whole reply.
    OrgElementList employeesFirst;
    quint64 seen = 0;
    const bool read = readObject(json, [&](QLatin1String key) {
        return readLevelMember(json, key, InBranch, list, &employeesFirst, &seen);
    });
    *list += employeesFirst;
    return read;
}

bool readLocation(JsonPullReader &json, OrgElementList *list)
{
    // peek() leaves the null unread, so it still has to be skipped after the record is added.
    if (json.peek() == JsonPullReader::Null) {
        OrgElement department; // as the tree reads a missing location
        department.authType = 0;
        list->append(department);
        return json.skip();
    }
    return readDepartment(json, Located, list);
}

// The reply's object with an integer "code" in the range of an int, as the
// service call judges it; `readMember` reads the others.
template<typename ReadMember>
std::optional<qint64> readReply(const QByteArray &body, ReadMember readMember)
{
    // Members are read as they come, perhaps before "code", so what `readMember` has gathered
    // counts only once a value is returned.
    JsonPullReader json(body);
    qint64 code = 0;
    quint64 seen = 0;
    const bool read = readObject(json, [&](QLatin1String key) {
        if (key == QLatin1String("code"))
            return firstTime(&seen, 0) && json.readInteger(&code);
        return readMember(json, key);
    });
    // Bit 0 of `seen` shows that "code" was met, and atEnd() refuses text after the object. A code
    // of 2147483648 is one past the largest int, so that reply goes to the tree reading.
    if (!read || !json.atEnd() || !(seen & 1) || code < std::numeric_limits<int>::min()
        || code > std::numeric_limits<int>::max())
        return std::nullopt;
    return code;
}

} // namespace orgText

template<typename R> R finished(R result, const OrgWalk &walk)
{
    // A failure returns a fresh result, so the code and the records gathered so far are gone and
    // only the error remains. Below, `ok` says that the reply was readable, not that its code was
    // 0.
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
        // The employees are tried even if the departments failed; their loop then ends at its
        // first entry and the first error stands.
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
    // The const lookup gives null for a missing member and adds nothing to the tree, so a missing
    // and a null location are treated alike.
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
    // Added ahead of its branch, so the located department is the first element even for a null
    // location, when it carries nothing but authType 0.
    result.elements.append(department);
    // A failed walk stops before the second lookup, as `location` may be no object. Only a missing
    // or null "children" is passed over here: an empty array is refused by readChildren, though on
    // a nested level it counts as no branch.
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
            // The comparison is exact, so "True" or an empty text counts as unavailable.
            presence.available = itemReader.readText("available") == QLatin1String("true");
            presence.show = itemReader.readText("show");
            presence.platform = itemReader.readText("platform");
            presence.resource = itemReader.readText("resource");
            walk.check(itemReader, "presenceList");
            entries.append(presence);
        }
        // Asked after the loop, so it covers both "userId" and a "presenceList" that is no array.
        walk.check(reader, "data");
        if (walk.failed())
            break;
        // A user whose list is empty is still entered, with the values of a default PresenceData.
        result.presences.insert(userId, PresenceRules::batch(entries));
    }
    return finished(result, walk);
}

std::optional<OrgReplyReader::Result> OrgReplyReader::readTreePlain(const QByteArray &body)
{
    OrgElementList elements;
    OrgElementList employeesFirst;
    quint64 seen = 0;
    const std::optional<qint64> code
        = orgText::readReply(body, [&](JsonPullReader &json, QLatin1String key) {
              return orgText::readLevelMember(json, key, orgText::Listed, &elements,
                                              &employeesFirst, &seen);
          });
    if (!code)
        return std::nullopt;
    Result result;
    result.ok = true;
    result.code = *code;
    // Employees met before "org" are added last, as readChildren does for a nested level.
    result.elements = elements + employeesFirst;
    return result;
}

std::optional<OrgReplyReader::Result> OrgReplyReader::readLocationPlain(const QByteArray &body)
{
    OrgElementList elements;
    bool located = false;
    const std::optional<qint64> code
        = orgText::readReply(body, [&](JsonPullReader &json, QLatin1String key) {
              if (key != QLatin1String("location"))
                  return json.skip();
              // A second "location" ends the read, which leaves the reply to the tree.
              if (located)
                  return false;
              located = true;
              return orgText::readLocation(json, &elements);
          });
    if (!code)
        return std::nullopt;
    Result result;
    result.ok = true;
    result.code = *code;
    if (!located) {
        OrgElement department; // what the tree gives for a missing "location"
        department.authType = 0;
        elements.append(department);
    }
    result.elements = elements;
    return result;
}

// A large branch reads straight from its text: a jsoncpp tree of it took
// several times as long as QJsonDocument takes to parse the same bytes, and
// twice its memory.
OrgReplyReader::Result OrgReplyReader::readTree(const QByteArray &body)
{
    // Without a result the body is parsed again from its first byte; nothing of the first attempt
    // is carried over.
    if (std::optional<Result> read = readTreePlain(body))
        return *read;
    Json::Value root;
    QString error;
    if (!JsonAccess::parse(body, &root, &error))
        return parseFailure<Result>(error);
    return readTree(root);
}

OrgReplyReader::Result OrgReplyReader::readLocation(const QByteArray &body)
{
    if (std::optional<Result> read = readLocationPlain(body))
        return *read;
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
