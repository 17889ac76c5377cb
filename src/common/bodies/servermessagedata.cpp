/*
 * Turns one element of a server history into a record, either from its parsed tree or straight
 * from its text. The templates readMessage(), readGroupNotice() and readAgentNotice() hold the
 * rules for which members belong to which message type, and ask a source for the values:
 * TreeMembers looks them up in the tree, PlainMembers first gathers the whole object into slots.
 * Both sources must offer the same methods with the same results. readPlain() is the stricter way
 * and returns false where the tree has to decide, while fromJson() ends with a fully read record
 * or a default one.
 */
#include "bodies/servermessagedata.h"

#include "json/jsonpullreader.h"
#include "json/jsonpullvalue.h"
#include "json/jsonreader.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

// Named, so that a unity build's other sources see none of these names.
namespace {
namespace servermessagereading {

// The members of a history element the record reads, each of one kind.
// clang-format off
enum Member {
    Tp, Sid, Ctr, CtrRsc, Ct, CtrNn, Seq, Mid, Fw, Fm, Sc, Rtp, Subtp, Bd, Bar, Ats, Arc, Tid, Tn,
    Fd, Se, Tt, Srv, Bc, St, Sys, His, Invitee, In, QuitId, QuitNick, Subject, TrId, TrNick,
    ShareId, ShareNick, Qr, Vld, Wm, Chd, Op, So, Cht, Chs, Es, AtAll, AgtId, WgN, Uv, Av, Clt,
    Cdown, Idle, MemberCount
};
// clang-format on

enum MemberKind { Text, Number, Flag, Persons, AgentPerson };

// The JSON key of a member and the kind of value PlainMembers expects under it; TreeMembers uses
// the name only.
struct MemberInfo
{
    const char *name;
    MemberKind kind;
};

// Indexed by Member, so the entries must stand in the order of the enum: Tp is 0 and finds "tp".
// The assertion below checks only the count, so two swapped entries would still compile and read
// each other's keys.
constexpr MemberInfo kMembers[] = {
    { "tp", Number },      { "sid", Text },       { "ctr", Text },      { "ctrRsc", Text },
    { "ct", Number },      { "ctrNn", Text },     { "seq", Number },    { "mid", Text },
    { "fw", Flag },        { "fm", Number },      { "sc", Text },       { "rtp", Number },
    { "subtp", Number },   { "bd", Text },        { "bar", Flag },      { "ats", Text },
    { "arc", Number },     { "tid", Text },       { "tn", Text },       { "fd", Flag },
    { "se", Flag },        { "tt", Text },        { "srv", Number },    { "bc", Text },
    { "st", Number },      { "sys", Flag },       { "his", Flag },      { "invitee", Persons },
    { "in", Flag },        { "quitId", Text },    { "quitNick", Text }, { "subject", Text },
    { "trId", Text },      { "trNick", Text },    { "shareId", Text },  { "shareNick", Text },
    { "qr", Flag },        { "vld", Flag },       { "wm", Flag },       { "chd", Flag },
    { "op", Number },      { "so", Persons },     { "cht", Number },    { "chs", Persons },
    { "es", Flag },        { "atAll", Flag },     { "agtId", Text },    { "wgN", Text },
    { "uv", AgentPerson }, { "av", AgentPerson }, { "clt", Number },    { "cdown", Number },
    { "idle", Number },
};
static_assert(std::size(kMembers) == MemberCount, "one entry per member");
// A member's number is its bit in `m_given` and `m_present`; shifting a 64-bit one by 64 or more
// would be undefined.
static_assert(MemberCount <= 64, "the members read are marked in 64 bits");

// The members of an element read from its parsed tree.
class TreeMembers
{
public:
    explicit TreeMembers(const Json::Value &message)
        : m_reader(message)
    { }

    bool isObject() const { return m_reader.isObject(); }
    bool typeIsNumber() const
    {
        // Null passes, as does any number, but a text such as "1" is refused here, whatever
        // readInt() would make of it.
        const Json::Value &tp = m_reader.value("tp");
        return tp.isNull() || tp.isNumeric();
    }
    bool has(Member member) const { return m_reader.has(kMembers[member].name); }
    QString text(Member member) { return m_reader.readText(kMembers[member].name); }
    int integer(Member member) { return m_reader.readInt(kMembers[member].name); }
    qint64 wide(Member member) { return m_reader.readInt64(kMembers[member].name); }
    bool flag(Member member) { return m_reader.readBool(kMembers[member].name); }
    // The persons of a group notice; those without an id are dropped.
    bool persons(Member member, QList<GroupNoticeMember> *persons)
    {
        const Json::Value &array = m_reader.readArray(kMembers[member].name);
        // Gathered aside, so the caller's list stays as it was when an element is refused.
        QList<GroupNoticeMember> read;
        for (const Json::Value &element : array) {
            GroupNoticeMember person;
            // An element that is no object fails the whole list, unlike a person without an id,
            // who is only left out.
            if (!element.isObject() || !person.fromJson(element))
                return false;
            if (!person.id.isEmpty())
                read.append(person);
        }
        *persons = read;
        // The reader serves the whole element, so a failure noted at an earlier member makes this
        // false too.
        return !m_reader.failed();
    }
    bool agentPerson(Member member, QString *id, QString *name)
    {
        JsonReader person(m_reader.readObject(kMembers[member].name));
        *id = person.readText("id");
        *name = person.readText("n");
        // The person has a separate reader, so its failure is returned rather than left to
        // failed().
        return !person.failed();
    }
    bool failed() const { return m_reader.failed(); }

private:
    JsonReader m_reader;
};

// The members of an element read straight from its text, each converted as
// its kind is converted from the tree. read() takes only values of the kinds
// those conversions accept, so a value read here is the value the tree gives.
class PlainMembers
{
public:
    // Reads the object at the reader's position; false where the tree is to
    // judge the element.
    bool read(JsonPullReader &json)
    {
        // Keys arrive in the order of the text, so the values wait in slots until readMessage()
        // asks for them in its own order.
        return JsonPullValue::readObject(json, [this, &json](QLatin1String key) {
            const int member = memberOf(key);
            if (member < 0)
                return json.skip();
            // A repeated key ends the read, since a slot holds one value and the choice between
            // two is left to the tree.
            if (!JsonPullValue::firstTime(&m_given, member))
                return false;
            // Has to be asked before the value is consumed below. For "sc": null the bit is set in
            // `m_given` but not here, so has(Sc) is false.
            if (json.peek() != JsonPullReader::Null)
                m_present |= quint64(1) << member;
            Slot &slot = m_slots[member];
            switch (kMembers[member].kind) {
            case Text:
                return JsonPullValue::readText(json, &slot.text);
            case Number:
                return JsonPullValue::readInteger(json, &slot.number);
            case Flag:
                return JsonPullValue::readFlag(json, &slot.flag);
            case Persons:
                return readPersons(json, &slot.persons);
            case AgentPerson:
                return readAgentPerson(json, &slot.text, &slot.name);
            }
            // Reached only by a kind the switch does not name, as each case returns.
            return false;
        });
    }

    // read() takes "tp" as an integer or null only.
    bool typeIsNumber() const { return true; }
    bool has(Member member) const { return m_present & (quint64(1) << member); }
    QString text(Member member) const
    {
        return given(member) ? m_slots[member].text : QString(QLatin1String(""));
    }
    // A number outside int is not cut down but fails the element: 3000000000 sets `m_failed` and
    // returns 0, and readPlain() then returns false.
    int integer(Member member)
    {
        const qint64 number = wide(member);
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        m_failed = true;
        return 0;
    }
    qint64 wide(Member member) const { return given(member) ? m_slots[member].number : 0; }
    bool flag(Member member) const { return given(member) && m_slots[member].flag; }
    bool persons(Member member, QList<GroupNoticeMember> *persons) const
    {
        *persons = given(member) ? m_slots[member].persons : QList<GroupNoticeMember>();
        return !m_failed;
    }
    bool agentPerson(Member member, QString *id, QString *name) const
    {
        *id = text(member);
        *name = given(member) ? m_slots[member].name : QString(QLatin1String(""));
        // A value of the wrong kind has already stopped read(), so nothing is left to fail here.
        return true;
    }
    bool failed() const { return m_failed; }

private:
    // Holds the value of one member; only the fields of its kind are filled, the others stay at
    // their defaults.
    struct Slot
    {
        QString text; // a text, or an agent person's id
        QString name; // an agent person's name
        QList<GroupNoticeMember> persons;
        qint64 number = 0;
        bool flag = false;
    };

    // True for a member given as null too, unlike has().
    bool given(Member member) const { return m_given & (quint64(1) << member); }

    // Gives the Member whose JSON name is `key`, or -1 for a key the record does not read.
    static int memberOf(QLatin1String key)
    {
        struct Entry
        {
            QLatin1String name;
            int member;
        };
        // The names in order, searched by halves.
        static const std::vector<Entry> names = [] {
            // Runs once, on the first call, because a local static is initialised a single time.
            // The entries refer to the literals in kMembers and own no text.
            std::vector<Entry> sorted;
            for (int member = 0; member < MemberCount; ++member)
                sorted.push_back({ QLatin1String(kMembers[member].name), member });
            std::sort(sorted.begin(), sorted.end(),
                      [](const Entry &a, const Entry &b) { return a.name < b.name; });
            return sorted;
        }();
        // The search gives the first name not less than the key, which can be a different one, so
        // equality is tested as well: "cu" lands on "es" and gives -1.
        const auto found = std::lower_bound(
            names.begin(), names.end(), key,
            [](const Entry &entry, QLatin1String wanted) { return entry.name < wanted; });
        return found != names.end() && found->name == key ? found->member : -1;
    }

    // As GroupNoticeMember::fromJson() reads an element, which must be an
    // object; those without an id are dropped.
    static bool readPersons(JsonPullReader &json, QList<GroupNoticeMember> *persons)
    {
        persons->clear();
        return JsonPullValue::readArray(json, [&json, persons] {
            GroupNoticeMember person;
            person.id = person.n = person.p = QLatin1String("");
            // Bits 0 to 3 stand for the four keys of this one person, so a second "id" in the same
            // object is refused while the next person starts afresh.
            quint64 seen = 0;
            const bool read = JsonPullValue::readObject(json, [&](QLatin1String key) {
                if (key == QLatin1String("id"))
                    return JsonPullValue::firstTime(&seen, 0)
                        && JsonPullValue::readText(json, &person.id);
                if (key == QLatin1String("n"))
                    return JsonPullValue::firstTime(&seen, 1)
                        && JsonPullValue::readText(json, &person.n);
                if (key == QLatin1String("p"))
                    return JsonPullValue::firstTime(&seen, 2)
                        && JsonPullValue::readText(json, &person.p);
                if (key == QLatin1String("s"))
                    return JsonPullValue::firstTime(&seen, 3)
                        && readPersonState(json, &person.s);
                return json.skip();
            });
            // A person that could not be read ends the array through the false below; one without
            // an id is dropped and the reading goes on.
            if (read && !person.id.isEmpty())
                persons->append(person);
            return read;
        });
    }

    // A person's "s": a flag as 1 or 0, an integer within int as it is,
    // anything else 0.
    static bool readPersonState(JsonPullReader &json, int *state)
    {
        switch (json.peek()) {
        case JsonPullReader::Bool: {
            bool flag = false;
            if (!JsonPullValue::readFlag(json, &flag))
                return false;
            *state = flag ? 1 : 0;
            return true;
        }
        case JsonPullReader::Number: {
            qint64 number = 0;
            // A number readInteger() does not take is left to the tree, whereas one merely too
            // large for int is settled below.
            if (!json.readInteger(&number))
                return false;
            // Out of range is no failure here, unlike in integer(): 3000000000 gives state 0 and
            // the person is kept.
            const bool fits = number >= std::numeric_limits<int>::min()
                && number <= std::numeric_limits<int>::max();
            *state = fits ? int(number) : 0;
            return true;
        }
        default:
            *state = 0;
            // The value must still be consumed, so that the reader moves on to the next key.
            return json.skip();
        }
    }

    // An object of "id" and "n", or null for neither.
    static bool readAgentPerson(JsonPullReader &json, QString *id, QString *name)
    {
        *id = *name = QLatin1String("");
        if (json.peek() == JsonPullReader::Null)
            return json.skip();
        // Marks the keys of this object alone, apart from the element's own `m_given`.
        quint64 seen = 0;
        return JsonPullValue::readObject(json, [&](QLatin1String key) {
            if (key == QLatin1String("id"))
                return JsonPullValue::firstTime(&seen, 0) && JsonPullValue::readText(json, id);
            if (key == QLatin1String("n"))
                return JsonPullValue::firstTime(&seen, 1) && JsonPullValue::readText(json, name);
            return json.skip();
        });
    }

    Slot m_slots[MemberCount];
    // Bit n stands for member n: Sid is 1, so a "sid" in the text sets the value 2.
    quint64 m_given = 0;
    quint64 m_present = 0; // given and not null
    // Set by integer() while the record is being filled, so it means something only after
    // readMessage() has run.
    bool m_failed = false;
};

// Fills the group notice for types 101 to 115. It compares `m->type` and looks into `m->sid`, so
// readMessage() must have set both before the call. On false the fields set so far stay set;
// fromJson() discards them with its copy, and readPlain() leaves them to its caller.
template<typename Members> bool readGroupNotice(Members &r, ServerMessageData *m)
{
    GroupNoticeData &g = m->groupNotice;
    const QString &type = m->type;
    // Called in the branches rather than once at the top, because type 112 in a system session
    // returns with `g.type` as it was.
    const auto setType = [&] { g.type = type; };
    if (type == QLatin1String("101")) {
        setType();
        g.sys = r.flag(Sys);
        m->his = r.flag(His);
        if (!r.persons(Invitee, &g.members))
            return false;
        g.in = r.flag(In);
    } else if (type == QLatin1String("102")) {
        setType();
        g.quitId = r.text(QuitId);
        g.quitNick = r.text(QuitNick);
    } else if (type == QLatin1String("103")) {
        setType();
    } else if (type == QLatin1String("104")) {
        setType();
        g.subject = r.text(Subject);
    } else if (type == QLatin1String("105")) {
        setType();
        g.trId = r.text(TrId);
        g.trNick = r.text(TrNick);
    } else if (type == QLatin1String("106") || type == QLatin1String("113")) {
        setType();
        if (!r.persons(Invitee, &g.members))
            return false;
        g.shareId = r.text(ShareId);
        g.shareNick = r.text(ShareNick);
    } else if (type == QLatin1String("107")) {
        setType();
        g.qr = r.flag(Qr);
    } else if (type == QLatin1String("108")) {
        setType();
        g.vld = r.flag(Vld);
    } else if (type == QLatin1String("109")) {
        setType();
        g.wm = r.flag(Wm);
    } else if (type == QLatin1String("110")) {
        setType();
        g.chd = r.flag(Chd);
    } else if (type == QLatin1String("111")) {
        setType();
        const int op = r.integer(Op);
        // Checked before the cast to 16 bits: 40000 fits an int but would become -25536, so it
        // refuses the element instead.
        if (op < std::numeric_limits<qint16>::min() || op > std::numeric_limits<qint16>::max())
            return false;
        g.soOp = qint16(op);
        return r.persons(So, &g.members);
    } else if (type == QLatin1String("112")) {
        // Notices of the system session carry no group change.
        if (m->sid.contains(QLatin1String("system")))
            return true;
        setType();
        g.chsOp = r.integer(Op);
        g.cht = r.integer(Cht);
        return r.persons(Chs, &g.members);
    } else if (type == QLatin1String("114")) {
        setType();
        g.es = r.flag(Es);
    } else if (type == QLatin1String("115")) {
        setType();
        g.atAll = r.flag(AtAll);
    }
    return true;
}

// Message types 201 to 204 are the notice kinds 0 to 3.
template<typename Members> bool readAgentNotice(Members &r, int kind, AgentNoticeData *a)
{
    a->kind = kind;
    a->agtId = r.text(AgtId);
    switch (kind) {
    case 1:
        a->wgN = r.text(WgN);
        // Kind 1 is kind 0 with `wgN` added, so it goes on to read the same two persons.
        Q_FALLTHROUGH();
    case 0:
        // The second person is not read when the first one fails.
        return r.agentPerson(Uv, &a->uvId, &a->uvN) && r.agentPerson(Av, &a->avId, &a->avN);
    case 2:
        a->clt = r.integer(Clt);
        break;
    case 3:
        a->cdown = r.integer(Cdown);
        a->idle = r.integer(Idle);
        break;
    }
    return true;
}

// Reads the members common to all types, then those of the type at hand. A number no branch below
// names, such as 150, still succeeds with the common members alone. A true result does not cover
// values the source could not convert; callers must ask failed() afterwards.
template<typename Members> bool readMessage(Members &r, ServerMessageData *m)
{
    if (!r.typeIsNumber())
        return false;
    const int number = r.integer(Tp);
    // Kept as decimal text, the form readGroupNotice() compares; a `tp` read as 0 gives "0", so
    // `type` is not empty once this has run.
    m->type = QString::number(number);

    m->sid = r.text(Sid);
    m->ctr = r.text(Ctr);
    m->ctrRsc = r.text(CtrRsc);
    m->ct = r.wide(Ct);
    m->ctrNn = r.text(CtrNn);
    m->seq = r.wide(Seq);
    m->mid = r.text(Mid);
    m->fw = r.flag(Fw);
    m->fm = r.integer(Fm);
    m->sc = r.text(Sc);
    m->rtp = r.integer(Rtp);

    MessageContentData &notice = m->noticeContent;
    // A set `fw` goes before the type: even with a `tp` of 101 only these members are read, and no
    // group notice is filled.
    if (m->fw) {
        m->subtp = r.integer(Subtp);
        m->bd = r.text(Bd);
        notice.sc = r.text(Sc);
        notice.srvType = 0;
        return true;
    }

    if (number == 1) {
        m->bar = r.flag(Bar);
        m->subtp = r.integer(Subtp);
        m->bd = r.text(Bd);
        // Here `notice.sc` is assigned only if "sc" is there and not null, whereas the `fw` and
        // type 3 branches assign it regardless.
        if (r.has(Sc))
            notice.sc = r.text(Sc);
    } else if (number == 2) {
        m->subtp = r.integer(Subtp);
        m->bd = r.text(Bd);
        m->ats = r.text(Ats);
        m->arc = r.wide(Arc);
        // The two go together: a "tn" without a "tid" is ignored.
        if (r.has(Tid)) {
            m->tid = r.text(Tid);
            m->tn = r.text(Tn);
        }
    } else if (number == 3) {
        m->subtp = r.integer(Subtp);
        m->bd = r.text(Bd);
        notice.sc = r.text(Sc);
        notice.fd = r.flag(Fd);
        notice.se = r.flag(Se);
        notice.title = r.text(Tt);
        notice.srvType = r.integer(Srv);
        // With `srv` at 0 the fields for "bc" and "st" are not assigned.
        if (notice.srvType != 0) {
            notice.businessCode = r.text(Bc);
            notice.status = r.integer(St);
        }
    } else if (number >= 101 && number <= 115) {
        return readGroupNotice(r, m);
    } else if (number >= 201 && number <= 204) {
        // Type 203, for example, gives 203 - 201 = 2, the kind that reads `clt`.
        return readAgentNotice(r, number - 201, &m->agentNotice);
    } else if (number >= 301 && number <= 305) {
        m->subtp = r.integer(Subtp);
        m->bd = r.text(Bd);
    }
    return true;
}

} // namespace servermessagereading
} // namespace

ServerMessageData::ServerMessageData() = default;
ServerMessageData::ServerMessageData(const ServerMessageData &other) = default;
ServerMessageData &ServerMessageData::operator=(const ServerMessageData &other) = default;
ServerMessageData::~ServerMessageData() = default;

void ServerMessageData::fromJson(const Json::Value &message)
{
    servermessagereading::TreeMembers members(message);
    // Reading goes into a copy, which replaces the record only when the whole element was read.
    // The copy starts from the present values, so members the type does not use keep them.
    ServerMessageData read(*this);
    // failed() is asked last, since a bad value may only be noted in the reader while
    // readMessage() runs on and returns true.
    if (members.isObject() && servermessagereading::readMessage(members, &read)
        && !members.failed())
        *this = read;
    else
        *this = ServerMessageData();
}

// Works in two steps whose order the && keeps: read() gathers the whole object from the text, then
// readMessage() fills the record from the slots. If read() fails, the record is untouched, and the
// reader need not stand at the end of the element.
bool ServerMessageData::readPlain(JsonPullReader &json)
{
    servermessagereading::PlainMembers members;
    // Read in place: a caller drops a record this leaves half read.
    return members.read(json) && servermessagereading::readMessage(members, this)
        && !members.failed();
}
