#include "bodies/servermessagedata.h"

#include "json/jsonreader.h"

#include <limits>

namespace {

// The persons of a group notice under `key`; those without an id are dropped.
// The list replaces what the notice held, also when it is empty.
bool readPersons(JsonReader &r, const char *key, GroupNoticeData *notice)
{
    const Json::Value &array = r.readArray(key);
    QList<GroupNoticeMember> members;
    for (const Json::Value &element : array) {
        GroupNoticeMember member;
        if (!element.isObject() || !member.fromJson(element))
            return false;
        if (!member.id.isEmpty())
            members.append(member);
    }
    notice->members = members;
    return !r.failed();
}

bool readGroupNotice(JsonReader &r, ServerMessageData *m)
{
    GroupNoticeData &g = m->groupNotice;
    const QString &type = m->type;
    const auto setType = [&] { g.type = type; };
    if (type == QLatin1String("101")) {
        setType();
        g.sys = r.readBool("sys");
        m->his = r.readBool("his");
        if (!readPersons(r, "invitee", &g))
            return false;
        g.in = r.readBool("in");
    } else if (type == QLatin1String("102")) {
        setType();
        g.quitId = r.readText("quitId");
        g.quitNick = r.readText("quitNick");
    } else if (type == QLatin1String("103")) {
        setType();
    } else if (type == QLatin1String("104")) {
        setType();
        g.subject = r.readText("subject");
    } else if (type == QLatin1String("105")) {
        setType();
        g.trId = r.readText("trId");
        g.trNick = r.readText("trNick");
    } else if (type == QLatin1String("106") || type == QLatin1String("113")) {
        setType();
        if (!readPersons(r, "invitee", &g))
            return false;
        g.shareId = r.readText("shareId");
        g.shareNick = r.readText("shareNick");
    } else if (type == QLatin1String("107")) {
        setType();
        g.qr = r.readBool("qr");
    } else if (type == QLatin1String("108")) {
        setType();
        g.vld = r.readBool("vld");
    } else if (type == QLatin1String("109")) {
        setType();
        g.wm = r.readBool("wm");
    } else if (type == QLatin1String("110")) {
        setType();
        g.chd = r.readBool("chd");
    } else if (type == QLatin1String("111")) {
        setType();
        const int op = r.readInt("op");
        if (op < std::numeric_limits<qint16>::min() || op > std::numeric_limits<qint16>::max())
            return false;
        g.soOp = qint16(op);
        return readPersons(r, "so", &g);
    } else if (type == QLatin1String("112")) {
        // Notices of the system session carry no group change.
        if (m->sid.contains(QLatin1String("system")))
            return true;
        setType();
        g.chsOp = r.readInt("op");
        g.cht = r.readInt("cht");
        return readPersons(r, "chs", &g);
    } else if (type == QLatin1String("114")) {
        setType();
        g.es = r.readBool("es");
    } else if (type == QLatin1String("115")) {
        setType();
        g.atAll = r.readBool("atAll");
    }
    return true;
}

bool readAgentPerson(JsonReader &r, const char *key, QString *id, QString *name)
{
    JsonReader person(r.readObject(key));
    *id = person.readText("id");
    *name = person.readText("n");
    return !person.failed();
}

// Message types 201 to 204 are the notice kinds 0 to 3.
bool readAgentNotice(JsonReader &r, int kind, AgentNoticeData *a)
{
    a->kind = kind;
    a->agtId = r.readText("agtId");
    switch (kind) {
    case 1:
        a->wgN = r.readText("wgN");
        Q_FALLTHROUGH();
    case 0:
        return readAgentPerson(r, "uv", &a->uvId, &a->uvN)
            && readAgentPerson(r, "av", &a->avId, &a->avN);
    case 2:
        a->clt = r.readInt("clt");
        break;
    case 3:
        a->cdown = r.readInt("cdown");
        a->idle = r.readInt("idle");
        break;
    }
    return true;
}

bool readMessage(JsonReader &r, ServerMessageData *m)
{
    const Json::Value &tp = r.value("tp");
    if (!tp.isNull() && !tp.isNumeric())
        return false;
    const int number = r.readInt("tp");
    m->type = QString::number(number);

    m->sid = r.readText("sid");
    m->ctr = r.readText("ctr");
    m->ctrRsc = r.readText("ctrRsc");
    m->ct = r.readInt64("ct");
    m->ctrNn = r.readText("ctrNn");
    m->seq = r.readInt64("seq");
    m->mid = r.readText("mid");
    m->fw = r.readBool("fw");
    m->fm = r.readInt("fm");
    m->sc = r.readText("sc");
    m->rtp = r.readInt("rtp");

    MessageContentData &notice = m->noticeContent;
    if (m->fw) {
        m->subtp = r.readInt("subtp");
        m->bd = r.readText("bd");
        notice.sc = r.readText("sc");
        notice.srvType = 0;
        return true;
    }

    if (number == 1) {
        m->bar = r.readBool("bar");
        m->subtp = r.readInt("subtp");
        m->bd = r.readText("bd");
        if (r.has("sc"))
            notice.sc = r.readText("sc");
    } else if (number == 2) {
        m->subtp = r.readInt("subtp");
        m->bd = r.readText("bd");
        m->ats = r.readText("ats");
        m->arc = r.readInt64("arc");
        if (r.has("tid")) {
            m->tid = r.readText("tid");
            m->tn = r.readText("tn");
        }
    } else if (number == 3) {
        m->subtp = r.readInt("subtp");
        m->bd = r.readText("bd");
        notice.sc = r.readText("sc");
        notice.fd = r.readBool("fd");
        notice.se = r.readBool("se");
        notice.title = r.readText("tt");
        notice.srvType = r.readInt("srv");
        if (notice.srvType != 0) {
            notice.businessCode = r.readText("bc");
            notice.status = r.readInt("st");
        }
    } else if (number >= 101 && number <= 115) {
        return readGroupNotice(r, m);
    } else if (number >= 201 && number <= 204) {
        return readAgentNotice(r, number - 201, &m->agentNotice);
    } else if (number >= 301 && number <= 305) {
        m->subtp = r.readInt("subtp");
        m->bd = r.readText("bd");
    }
    return true;
}

} // namespace

ServerMessageData::ServerMessageData() = default;
ServerMessageData::ServerMessageData(const ServerMessageData &other) = default;
ServerMessageData &ServerMessageData::operator=(const ServerMessageData &other) = default;
ServerMessageData::~ServerMessageData() = default;

void ServerMessageData::fromJson(const Json::Value &message)
{
    JsonReader reader(message);
    ServerMessageData read(*this);
    if (reader.isObject() && readMessage(reader, &read) && !reader.failed())
        *this = read;
    else
        *this = ServerMessageData();
}
