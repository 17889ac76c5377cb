// The readers of the profile, history and system-message replies against
// hostile bodies: wrong types at every level, missing members, very long
// texts, NULs and quotes, unsafe picture names, numbers beyond 64 bits and
// nesting past the JSON layer's limit. Each gives one plain result, kept byte
// for byte where it is readable; a few rows go end to end through the clients.
// The history reader reads from the text what it can and leaves the rest to
// the parsed elements: both ways give the same records.
#include "clientsignals.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "httptestkit.h"
#include "message/httphistorymsg.h"
#include "message/httpopenplatform.h"
#include "message/serverhistoryreader.h"
#include "profile/httpprofilefun.h"
#include "profile/profilereplyreader.h"
#include "profile/vcardreplyreader.h"
#include "testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace HttpTestKit;

namespace {

// One reply read by its family's reader: whether it was readable, and what
// it gave as one line of text.
struct ProfileReading
{
    // Stays false for a family name that no branch of readAs knows.
    bool readable = false;
    // Built whether or not the reply was readable, so a refused row also shows what the reader
    // left in its output, for example "|||" for a label whose four texts are all empty.
    QString payload;
};

// Picks the reader by the row's family name and flattens its output into one line, so a single
// table can cover unrelated reply types. An unknown name matches no branch and gives false with an
// empty payload, which is just what many refused rows expect. The name in a row must therefore
// match a branch exactly, or the row tests nothing.
ProfileReading readAs(const QString &family, const QByteArray &body)
{
    ProfileReading reading;
    if (family == QLatin1String("vcard")) {
        const VcardReplyReader reader(body, QStringLiteral("C1"));
        // The card reader has more than two outcomes, and only Unreadable counts as refused. An
        // empty list of cards is readable and still gives no card.
        reading.readable = reader.outcome() != VcardReplyReader::Unreadable;
        const VcardInfo &card = reader.card();
        // The outcome's number comes first, so that readable results can be told apart: "2|||" is
        // a reply without a card, while "3|u||" and a path is a card for user u with an empty
        // sign.
        reading.payload = QString::number(reader.outcome()) + QLatin1Char('|') + card.userId
            + QLatin1Char('|') + card.sign + QLatin1Char('|') + card.photoPath;
    } else if (family == QLatin1String("emails")) {
        QString emails;
        const auto reply = ProfileReplyReader::readEmails(body, &emails);
        reading.readable = reply.readable;
        reading.payload = emails;
    } else if (family == QLatin1String("labels")) {
        QMap<QString, QString> labels;
        reading.readable = ProfileReplyReader::readLabelList(body, &labels).readable;
        // QMap walks its keys in ascending order, so the line does not depend on the order of the
        // labels in the reply.
        for (auto it = labels.begin(); it != labels.end(); ++it)
            reading.payload += it.key() + QLatin1Char('=') + it.value() + QLatin1Char(';');
    } else if (family == QLatin1String("added")) {
        LabelData label;
        reading.readable = ProfileReplyReader::readAddedLabel(body, &label).readable;
        reading.payload
            = QStringList { label.labelId, label.jid, label.label, label.labelFrom }.join(
                QLatin1Char('|'));
    } else if (family == QLatin1String("source")) {
        UserResourceData source;
        reading.readable = ProfileReplyReader::readUserSource(body, &source).readable;
        reading.payload = QStringList { source.userIp, source.userAddress, source.systemName,
                                        source.fromUrl, source.workGroupName }
                              .join(QLatin1Char('|'));
    } else if (family == QLatin1String("history")) {
        QList<ServerMessageData> messages;
        reading.readable = ServerHistoryReader::read(body, &messages);
        QStringList parts;
        // Only the id and the body are shown here. The other members of a record are compared by
        // historyTextAndTreeReadAlike, through historyLines.
        for (const ServerMessageData &message : messages)
            parts << message.mid + QLatin1Char(':') + message.bd;
        reading.payload = parts.join(QLatin1Char(';'));
    } else if (family == QLatin1String("statuses")) {
        int code = 0;
        QMap<QString, bool> statuses;
        reading.readable = HttpHistoryMsg::readStatusList(body, &code, &statuses);
        // QString::number turns the flag into 1 or 0, so a message "5" with a true status reads
        // "5=1;".
        for (auto it = statuses.begin(); it != statuses.end(); ++it)
            reading.payload
                += it.key() + QLatin1Char('=') + QString::number(it.value()) + QLatin1Char(';');
    } else if (family == QLatin1String("sysmsg")) {
        int code = 0;
        QMap<QString, int> states;
        reading.readable = HttpOpenPlatForm::readRequestStates(body, &code, &states);
        for (auto it = states.begin(); it != states.end(); ++it)
            reading.payload
                += it.key() + QLatin1Char('=') + QString::number(it.value()) + QLatin1Char(';');
    }
    return reading;
}

// A JSON string literal of the text, as QJsonDocument writes it.
QByteArray quoted(const QString &text)
{
    const QByteArray object
        = QJsonDocument(QJsonObject { { "v", text } }).toJson(QJsonDocument::Compact);
    // Cuts the literal out of its object: the five bytes {"v": in front and the closing brace at
    // the end go, six in all. For the text x the object is {"v":"x"}, nine bytes, and the three
    // from offset 5 are "x" with its quotes. The key must stay one letter long, or both numbers
    // change.
    return object.mid(5, object.size() - 6);
}

QString shownHistoryText(const QString &text)
{
    return text.isNull() ? QStringLiteral("<null>") : text;
}

// Every member of the records, one line each, null texts told from empty ones
// (the stores bind a null text as NULL).
QStringList historyLines(const QList<ServerMessageData> &messages)
{
    // Two lists count as equal only if these lines are equal, so a member not written here is not
    // compared at all. A member added to the records needs its own line below.
    QStringList lines;
    int index = 0;
    for (const ServerMessageData &m : messages) {
        // The record's place in the list starts each of its lines, as in "0.mid=m-1". Records that
        // changed places or went missing therefore show up as a difference.
        const QString at = QString::number(index++) + QLatin1Char('.');
        // The value goes through QVariant so that texts, numbers and flags share one helper. Only
        // a QString can be shown as <null>; for other types the plain conversion is used.
        const auto line = [&](const char *name, const QVariant &value) {
            lines << at + QLatin1String(name) + QLatin1Char('=')
                    + (value.userType() == QMetaType::QString ? shownHistoryText(value.toString())
                                                              : value.toString());
        };
        line("sid", m.sid);
        line("ctr", m.ctr);
        line("ctrRsc", m.ctrRsc);
        line("ct", m.ct);
        line("seq", m.seq);
        line("mid", m.mid);
        line("bar", m.bar);
        line("bd", m.bd);
        line("ats", m.ats);
        line("ctrNn", m.ctrNn);
        line("subtp", m.subtp);
        line("arc", m.arc);
        line("type", m.type);
        line("fw", m.fw);
        line("extraFlag", m.extraFlag);
        line("tid", m.tid);
        line("tn", m.tn);
        line("sc", m.sc);
        line("fm", m.fm);
        line("rtp", m.rtp);
        line("his", m.his);
        const GroupNoticeData &g = m.groupNotice;
        line("g.type", g.type);
        line("g.sys", g.sys);
        line("g.quitId", g.quitId);
        line("g.quitNick", g.quitNick);
        line("g.subject", g.subject);
        line("g.trId", g.trId);
        line("g.trNick", g.trNick);
        line("g.qr", g.qr);
        line("g.shareId", g.shareId);
        line("g.shareNick", g.shareNick);
        line("g.vld", g.vld);
        line("g.wm", g.wm);
        line("g.reservedFlag", g.reservedFlag);
        line("g.in", g.in);
        line("g.chd", g.chd);
        line("g.soOp", g.soOp);
        line("g.reservedList", g.reservedList.join(QLatin1Char(',')));
        line("g.cht", g.cht);
        line("g.chsOp", g.chsOp);
        line("g.es", g.es);
        line("g.reservedText", g.reservedText);
        line("g.reservedNumber1", g.reservedNumber1);
        line("g.reservedNumber2", g.reservedNumber2);
        line("g.atAll", g.atAll);
        // The count goes before the persons themselves, whose lines carry the message's index but
        // no index of their own. Their order is still compared, because the lines follow the list.
        line("g.members", g.members.size());
        for (const GroupNoticeMember &person : g.members) {
            line("g.member.id", person.id);
            line("g.member.n", person.n);
            line("g.member.p", person.p);
            line("g.member.reservedText1", person.reservedText1);
            line("g.member.s", person.s);
            line("g.member.reservedNumber", person.reservedNumber);
            line("g.member.reservedText2", person.reservedText2);
        }
        const MessageContentData &c = m.noticeContent;
        line("c.sc", c.sc);
        line("c.title", c.title);
        line("c.tp", c.tp);
        line("c.content", c.content);
        line("c.srvType", c.srvType);
        line("c.businessCode", c.businessCode);
        line("c.status", c.status);
        line("c.fd", c.fd);
        line("c.se", c.se);
        // For items and imgs only the number of entries is compared, not what the entries hold.
        line("c.items", c.items.size());
        line("c.imgs", c.imgs.size());
        const AgentNoticeData &a = m.agentNotice;
        line("a.agtId", a.agtId);
        line("a.wgN", a.wgN);
        line("a.agentText1", a.agentText1);
        line("a.uvId", a.uvId);
        line("a.uvN", a.uvN);
        line("a.avId", a.avId);
        line("a.avN", a.avN);
        line("a.clt", a.clt);
        line("a.kind", a.kind);
        line("a.agentText2", a.agentText2);
        line("a.cdown", a.cdown);
        line("a.idle", a.idle);
        line("a.agentValue1", a.agentValue1);
    }
    return lines;
}

} // namespace

// Qt Test runs initTestCase first and then the other test slots. A slot with a partner named _data
// runs once for each row that the partner adds, so the table and its test must keep matching names
// and column types.
class TestProfileHistoryHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readers_data();
    void readers();
    void historyTextAndTreeReadAlike_data();
    void historyTextAndTreeReadAlike();
    void throughClients();

private:
    // Shared by all the slots and started once. Only throughClients asks it for its service; the
    // two table tests hand their bodies straight to the readers.
    Environment m_environment;
};

// When this slot fails, Qt Test skips the remaining test functions, so a service that cannot start
// is reported once, with its error text, instead of as many failures further on.
void TestProfileHistoryHostile::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
}

void TestProfileHistoryHostile::readers_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("payload");

    // 1 << 20 is 1048576 characters. Any result holding it is longer than the 1000 characters at
    // which readers changes its way of comparing.
    const QString big(1 << 20, QLatin1Char('x'));
    // The NUL sits after the first letter, so a reader that passed the text through a C string
    // would return just "a". The quotes would end a JSON or SQL literal early if they were not
    // escaped or bound.
    const QString hostile
        = QStringLiteral("a") + QChar(0) + QStringLiteral("b'; DROP TABLE t;--\"");
    // The depth has to stay above the limit of the JSON layer. On its own this body is a
    // well-formed array, so in the history row nothing but the depth can make the reading fail.
    const QByteArray deep = nestedArrays(1100);
    // Outcome 0 and three empty texts: a refused reply must not leave a half-filled card behind.
    const QString unreadCard = QStringLiteral("0|||");

    // vCard
    QTest::newRow("vcard: code text")
        << "vcard" << QByteArray(R"({"code":"0"})") << false << unreadCard;
    QTest::newRow("vcard: code fraction")
        << "vcard" << QByteArray(R"({"code":0.5})") << false << unreadCard;
    QTest::newRow("vcard: code missing")
        << "vcard" << QByteArray(R"({"data":{}})") << false << unreadCard;
    // The number is 2 to the power of 64, one more than the largest unsigned 64-bit value. Cut to
    // 64 bits it would become 0, the code of success.
    QTest::newRow("vcard: code beyond 64 bits")
        << "vcard" << QByteArray(R"({"code":18446744073709551616})") << false << unreadCard;
    QTest::newRow("vcard: root an array") << "vcard" << QByteArray("[0]") << false << unreadCard;
    QTest::newRow("vcard: data a number")
        << "vcard" << QByteArray(R"({"code":0,"data":3})") << false << unreadCard;
    // A list is refused as soon as it holds something, even a card that would be good as an
    // object. The empty list in the next row is the one accepted form and means that there is no
    // card.
    QTest::newRow("vcard: data a list")
        << "vcard" << QByteArray(R"({"code":0,"data":[{"userId":"u"}]})") << false << unreadCard;
    QTest::newRow("vcard: empty list is no card")
        << "vcard" << QByteArray(R"({"code":0,"data":[]})") << true << QStringLiteral("2|||");
    QTest::newRow("vcard: nickname an object")
        << "vcard" << QByteArray(R"({"code":0,"data":{"userId":"u","nickName":{}}})") << false
        << unreadCard;
    QTest::newRow("vcard: version text")
        << "vcard" << QByteArray(R"({"code":0,"data":{"userId":"u","version":"3"}})") << false
        << unreadCard;
    // 1e12 is a whole number but far above 2147483647, so the row tests the range and not the
    // type.
    QTest::newRow("vcard: version beyond int")
        << "vcard" << QByteArray(R"({"code":0,"data":{"userId":"u","version":1e12}})") << false
        << unreadCard;
    // The reply names no picture, so the path is expected to be the default head. The rows with a
    // refused picture name expect the same path.
    QTest::newRow("vcard: 1 MB sign kept")
        << "vcard" << QByteArray(R"({"code":0,"data":{"userId":"u","sign":)") + quoted(big) + "}}"
        << true << QStringLiteral("3|u|") + big + QLatin1Char('|') + kDefaultHead;
    QTest::newRow("vcard: NUL and quotes kept")
        << "vcard"
        << QByteArray(R"({"code":0,"data":{"userId":"u","sign":)") + quoted(hostile) + "}}" << true
        << QStringLiteral("3|u|") + hostile + QLatin1Char('|') + kDefaultHead;
    // A bad picture name costs only the picture: the card stays readable with its user id, and the
    // path falls back to the default. In the last name the C++ literal gives two backslashes,
    // which JSON reads as one, so the reader sees a\b.
    for (const char *name : { "../../etc/passwd", "a/b", "..", "a\\\\b" })
        QTest::addRow("vcard: photo name %s", name)
            << "vcard"
            << QByteArray(R"({"code":0,"data":{"userId":"u","photoName":")") + name + "\"}}" << true
            << QStringLiteral("3|u||") + kDefaultHead;
    QTest::newRow("vcard: deep nesting")
        << "vcard" << QByteArray(R"({"code":0,"data":)") + deep + "}" << false << unreadCard;

    // E-mails
    QTest::newRow("emails: data an object")
        << "emails" << QByteArray(R"({"code":0,"data":{}})") << false << QString();
    // A number is taken as its digits, while the object in the row before is refused. The address
    // data is thus read leniently among plain values only.
    QTest::newRow("emails: data a number")
        << "emails" << QByteArray(R"({"code":0,"data":12})") << true << QStringLiteral("12");
    QTest::newRow("emails: 1 MB kept")
        << "emails" << QByteArray(R"({"code":0,"data":)") + quoted(big) + "}" << true << big;
    QTest::newRow("emails: code text")
        << "emails" << QByteArray(R"({"code":"0","data":"a"})") << false << QString();

    // Label list and added label
    QTest::newRow("labels: a text")
        << "labels" << QByteArray(R"({"code":0,"labels":"a"})") << false << QString();
    // One bad element refuses the whole label list and leaves the map empty. The history reader
    // differs here: it drops the bad element and keeps the others.
    QTest::newRow("labels: element a number")
        << "labels" << QByteArray(R"({"code":0,"labels":[1]})") << false << QString();
    QTest::newRow("labels: id an object")
        << "labels" << QByteArray(R"({"code":0,"labels":[{"labelId":{},"label":"x"}]})") << false
        << QString();
    QTest::newRow("labels: NUL and quotes kept")
        << "labels"
        << QByteArray(R"({"code":0,"labels":[{"labelId":"i","label":)") + quoted(hostile) + "}]}"
        << true << QStringLiteral("i=") + hostile + QLatin1Char(';');
    QTest::newRow("added: labels an array")
        << "added" << QByteArray(R"({"code":0,"labels":[]})") << false << QStringLiteral("|||");
    // This reply spells its key labelid, all in lower case, while the list rows above use labelId.
    // The number 7 is taken as the text "7", and the two texts that are missing stay empty.
    QTest::newRow("added: numbers as text")
        << "added" << QByteArray(R"({"code":0,"labels":{"labelid":7,"jid":"j"}})") << true
        << QStringLiteral("7|j||");
    QTest::newRow("added: deep nesting")
        << "added" << QByteArray(R"({"code":0,"labels":)") + deep + "}" << false
        << QStringLiteral("|||");

    // User source
    QTest::newRow("source: data a text")
        << "source" << QByteArray(R"({"code":0,"data":"x"})") << false << QStringLiteral("||||");
    QTest::newRow("source: ip a list")
        << "source" << QByteArray(R"({"code":0,"data":{"userIp":[]}})") << false
        << QStringLiteral("||||");
    QTest::newRow("source: 1 MB kept")
        << "source" << QByteArray(R"({"code":0,"data":{"fromUrl":)") + quoted(big) + "}}" << true
        << QStringLiteral("|||") + big + QLatin1Char('|');

    // History array and elements
    QTest::newRow("history: root an object")
        << "history" << QByteArray(R"({"sid":"s"})") << false << QString();
    QTest::newRow("history: root a number") << "history" << QByteArray("12") << false << QString();
    QTest::newRow("history: deep nesting") << "history" << deep << false << QString();
    // Of the eight elements one is left. The others fail on a list as sid, an object as mid, an
    // object as invitee, a text as uv, or on not being objects at all. The reply itself still
    // counts as readable.
    QTest::newRow("history: wrong types dropped")
        << "history"
        << QByteArray(
               R"([{"tp":1,"sid":["s"],"mid":"a"},{"tp":1,"sid":"s","mid":{}},
                          {"tp":101,"sid":"s","mid":"b","invitee":{"id":"x"}},
                          {"tp":201,"sid":"s","mid":"c","uv":"x"},
                          {"tp":1,"sid":"s","mid":"ok","bd":"fine"}, null, "x", 3])")
        << true << QStringLiteral("ok:fine");
    // The first element's seq is 2 to the power of 64 and the second's ct is 1e30, so both are
    // dropped. The third's seq is 9223372036854775807, the largest signed 64-bit value, and stays.
    // It has no bd, hence "c:" with nothing after the colon.
    QTest::newRow("history: numbers beyond 64 bits dropped")
        << "history" << QByteArray(R"([{"tp":1,"sid":"s","mid":"a","seq":18446744073709551616},
                          {"tp":1,"sid":"s","mid":"b","ct":1e30},
                          {"tp":1,"sid":"s","mid":"c","seq":9223372036854775807}])")
        << true << QStringLiteral("c:");
    QTest::newRow("history: 1 MB body kept")
        << "history" << QByteArray(R"([{"tp":1,"sid":"s","mid":"m","bd":)") + quoted(big) + "}]"
        << true << QStringLiteral("m:") + big;
    QTest::newRow("history: NUL and quotes kept")
        << "history" << QByteArray(R"([{"tp":2,"sid":"s","mid":"m","bd":)") + quoted(hostile) + "}]"
        << true << QStringLiteral("m:") + hostile;
    // Unlike a wrong type, nesting too deep inside one element costs the whole reply, although the
    // member x that holds it is not one the records read.
    QTest::newRow("history: element nested deep")
        << "history" << QByteArray(R"([{"tp":1,"sid":"s","mid":"m","x":)") + deep + "}]" << false
        << QString();

    // List status
    QTest::newRow("statuses: data an object")
        << "statuses" << QByteArray(R"({"code":0,"data":{"msgId":"a"}})") << false << QString();
    QTest::newRow("statuses: element a text")
        << "statuses" << QByteArray(R"({"code":0,"data":["a"]})") << false << QString();
    QTest::newRow("statuses: status a text")
        << "statuses" << QByteArray(R"({"code":0,"data":[{"msgId":"a","status":"true"}]})") << false
        << QString();
    // The id 5 becomes the text "5" and the status 1 counts as true. The row before shows that the
    // text "true" does not.
    QTest::newRow("statuses: id a number")
        << "statuses" << QByteArray(R"({"code":0,"data":[{"msgId":5,"status":1}]})") << true
        << QStringLiteral("5=1;");
    QTest::newRow("statuses: code text")
        << "statuses" << QByteArray(R"({"code":"0"})") << false << QString();
    // An empty array is refused here because the reply must be an object with a code. The history
    // reader, whose replies are bare arrays, takes the same two bytes as a reply without messages.
    QTest::newRow("statuses: root an array")
        << "statuses" << QByteArray("[]") << false << QString();

    // System-message query
    QTest::newRow("sysmsg: data an array")
        << "sysmsg" << QByteArray(R"({"code":0,"data":[1]})") << false << QString();
    QTest::newRow("sysmsg: state a text")
        << "sysmsg" << QByteArray(R"({"code":0,"data":{"a":"1"}})") << false << QString();
    QTest::newRow("sysmsg: state an object")
        << "sysmsg" << QByteArray(R"({"code":0,"data":{"a":{}}})") << false << QString();
    // 99999999999 is above 2147483647, the largest 32-bit int. The states are kept as int, so a
    // cut value would pass for some other state.
    QTest::newRow("sysmsg: state beyond int")
        << "sysmsg" << QByteArray(R"({"code":0,"data":{"a":99999999999}})") << false << QString();
    QTest::newRow("sysmsg: quotes in a name kept")
        << "sysmsg" << QByteArray(R"({"code":0,"data":{"r'; --":2}})") << true
        << QStringLiteral("r'; --=2;");
    QTest::newRow("sysmsg: deep nesting")
        << "sysmsg" << QByteArray(R"({"code":0,"data":)") + deep + "}" << false << QString();
}

// Checks that the reader accepts or refuses the body as expected and that its output is right in
// both cases. The payload is compared for refused bodies too.
void TestProfileHistoryHostile::readers()
{
    QFETCH(QString, family);
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    QFETCH(QString, payload);
    const ProfileReading reading = readAs(family, body);
    QCOMPARE(reading.readable, readable);
    // For long texts the lengths are compared first and then only the equality, so a failure does
    // not put a megabyte of text into the log. Short ones go to QCOMPARE, which prints both
    // values.
    if (reading.payload.size() > 1000 || payload.size() > 1000) {
        QCOMPARE(reading.payload.size(), payload.size());
        QVERIFY(reading.payload == payload);
    } else {
        QCOMPARE(reading.payload, payload);
    }
}

// Sends one hostile reply through each client in turn. The readers' tables show that a body is
// refused; this shows that the refusal reaches the caller as a signal.
void TestProfileHistoryHostile::throughClients()
{
    // Hostile replies end in each client's one failure result.
    const QByteArray deep = nestedArrays(1100);
    struct Case
    {
        QString url;
        QByteArray body;
        // Creates the client and sends its request. The test never deletes the object it gets
        // back; the loop waits until the watch reports it gone.
        std::function<QObject *()> start;
        QString signal;
        QVariant first; // the signal's first argument
    };
    // The vCard client reports a failure through a signal of its own, carrying the user id that
    // was asked for. The other two use their ordinary result signal with false as its first
    // argument, so there the signal's name alone does not tell success from failure.
    const QList<Case> cases {
        { getUrlCenterUserGetVCard(), R"({"code":0,"data":)" + deep + "}",
          [] {
              auto *client = new HttpProfileFun;
              client->getVcard(QStringLiteral("u"), 0);
              return client;
          },
          QStringLiteral("signal_getVcardInfoFail"), QStringLiteral("u") },
        { getUrlCenterMessageSearchById(), deep,
          [] {
              auto *client = new HttpHistoryMsg;
              client->getServerMessage(QStringLiteral("s"), {}, QStringLiteral("c"));
              return client;
          },
          QStringLiteral("signal_getServerMessageFinished"), false },
        { getUrlCenterSysmsgQuerySysMsgStatus(), R"({"code":0,"data":{"a":"x"}})",
          [] {
              auto *client = new HttpOpenPlatForm;
              client->querySysMsgStatus({ QStringLiteral("a") }, QString());
              return client;
          },
          QStringLiteral("signal_getAuthRequestStatus"), false },
    };
    for (const Case &c : cases) {
        // The reply has to be in place before the client starts, because starting sends the
        // request. It is filed under host and path, so query parameters that the client adds play
        // no part in it.
        m_environment.service().setReply(QUrl(c.url).host(), QUrl(c.url).path(),
                                         FakeReply::json(c.body));
        QObject *client = c.start();
        // The recorder gets the client only after start has returned, so the case relies on the
        // result coming later than the call itself. The underscore is needed because signals is a
        // macro in Qt's headers.
        const ClientSignals signals_(client);
        const ClientWatch watch(client);
        WAIT_VERIFY(watch.allGone());
        // The whole list is compared, so a second failure signal, or a success next to the
        // failure, breaks the test just as a missing signal does.
        QCOMPARE(signals_.emitted(), QStringList { c.signal });
        QCOMPARE(signals_.first(c.signal).value(0), c.first);
    }
}

void TestProfileHistoryHostile::historyTextAndTreeReadAlike_data()
{
    QTest::addColumn<QByteArray>("body");
    // 1: the reading from the text takes the body; 0: it leaves it to the
    // parsed elements; -1: either, the comparison judges.
    QTest::addColumn<int>("plain");

    // The name goes in through "%s" because addRow reads its first argument as a printf format,
    // and the names below are put together from data.
    const auto row = [](const QByteArray &name, const QByteArray &body, int plain) {
        QTest::addRow("%s", name.constData()) << body << plain;
    };
    const QString big(1 << 20, QLatin1Char('x'));
    const QByteArray quotedHostile = R"("a\u0000b'; DROP TABLE t;--\"")";
    const QByteArray deep = nestedArrays(1100);

    // The replies of the other history tests.
    row("empty array", "[]", 1);
    // A missing or empty sid is no reason to give the body up, as the members still have readable
    // types. A wrong type is one, as the next row shows.
    row("order kept, no sid dropped",
        R"([{"tp":1,"sid":"s","mid":"b","seq":2},{"tp":1,"mid":"x"},
            {"tp":1,"sid":"","mid":"y"},{"tp":2,"sid":"s","mid":"a","seq":1}])",
        1);
    row("unreadable element dropped",
        R"([{"tp":"one","sid":"s","mid":"x"},{"tp":1,"sid":"s","mid":"ok"},
            [1,2],{"tp":1,"sid":"s","mid":"z","bd":{"c":1}}])",
        0);
    row("object root", R"({"code":0,"data":[]})", 0);
    row("not JSON", "<html/>", 0);
    row("root a number", "12", 0);
    row("deep nesting", deep, 0);
    row("wrong types dropped",
        R"([{"tp":1,"sid":["s"],"mid":"a"},{"tp":1,"sid":"s","mid":{}},
            {"tp":101,"sid":"s","mid":"b","invitee":{"id":"x"}},
            {"tp":201,"sid":"s","mid":"c","uv":"x"},
            {"tp":1,"sid":"s","mid":"ok","bd":"fine"}, null, "x", 3])",
        0);
    // The third number fits into 64 bits, but the two before it do not, and one such element is
    // enough to leave the whole body to the parsed elements.
    row("numbers beyond 64 bits dropped",
        R"([{"tp":1,"sid":"s","mid":"a","seq":18446744073709551616},
            {"tp":1,"sid":"s","mid":"b","ct":1e30},
            {"tp":1,"sid":"s","mid":"c","seq":9223372036854775807}])",
        0);
    // The text is nothing but the letter x, so toLatin1 loses nothing and the body needs no
    // escaping.
    row("1 MB body kept", R"([{"tp":1,"sid":"s","mid":"m","bd":")" + big.toLatin1() + "\"}]", 1);
    row("NUL and quotes kept", R"([{"tp":2,"sid":"s","mid":"m","bd":)" + quotedHostile + "}]", 1);
    row("element nested deep", R"([{"tp":1,"sid":"s","mid":"m","x":)" + deep + "}]", 0);

    // Every kind of message with every member it reads.
    const QByteArray common
        = R"("sid":"room@muc.test","ctr":"u1","ctrRsc":"pc","ct":1700000000000,)"
          R"("ctrNn":"张三","seq":100001,"mid":"m-1","fm":2,"rtp":3)";
    // Eight persons with odd but harmless members: an unknown x, no id, a number as id, and s as a
    // number, a flag, a text, null and 4294967296. The last is 2 to the power of 32 and would turn
    // into 0 if cut to 32 bits. The rows using this list expect the reading from the text to take
    // it, so both ways must treat each oddity alike.
    const QByteArray persons = R"([{"id":"u1","n":"成员","p":"p.jpg","s":1},{"id":"u2","s":true},)"
                               R"({"id":"u3","s":false,"x":[1]},{"n":"no id"},{"id":"u4","s":"2"},)"
                               R"({"id":"u5","s":4294967296},{"id":"u6","s":null},{"id":7}])";
    // Each pair is a row name and the members special to that kind; the loop below adds the common
    // ones. A kind must not repeat a common member, because a known member given twice makes the
    // reading from the text give up and the row would then fail.
    const QList<QPair<QByteArray, QByteArray>> kinds = {
        { "text", R"("tp":1,"bar":true,"subtp":4,"bd":"{\"c\":\"hi\"}","sc":"s1")" },
        { "text without sc", R"("tp":1,"bar":1,"subtp":4,"bd":"b","sc":null)" },
        { "group text", R"("tp":2,"subtp":5,"bd":"b","ats":"u1,u2","arc":9,"tid":"t","tn":"n")" },
        { "group text without tid", R"("tp":2,"subtp":5,"bd":"b","tn":"n","tid":null)" },
        { "service",
          R"("tp":3,"subtp":1,"bd":"b","sc":"s","fd":true,"se":0,"tt":"T","srv":2,"bc":"B",)"
          R"("st":4)" },
        { "service of type 0", R"("tp":3,"fd":false,"se":7,"tt":"T","srv":0,"bc":"B","st":4)" },
        { "forward", R"("tp":3,"fw":true,"sc":"c","subtp":2,"bd":"{\"items\":[1,2]}","srv":5)" },
        { "forward of a text", R"("tp":1,"fw":1,"bar":true,"bd":"b")" },
        { "101", R"("tp":101,"sys":true,"his":false,"in":true,"invitee":)" + persons },
        { "101 without his", R"("tp":101,"sys":false,"invitee":null)" },
        { "102", R"("tp":102,"quitId":"q","quitNick":"Q")" },
        { "103", R"("tp":103,"subject":"s")" },
        { "104", R"("tp":104,"subject":"s")" },
        { "105", R"("tp":105,"trId":"t","trNick":"T")" },
        { "106", R"("tp":106,"invitee":)" + persons + R"(,"shareId":"s","shareNick":"S")" },
        { "113", R"("tp":113,"invitee":[],"shareId":"s")" },
        { "107", R"("tp":107,"qr":true)" },
        { "108", R"("tp":108,"vld":1)" },
        { "109", R"("tp":109,"wm":true)" },
        { "110", R"("tp":110,"chd":false)" },
        { "111", R"("tp":111,"op":-32768,"so":)" + persons },
        { "111 op past 16 bits", R"("tp":111,"op":32768,"so":[])" },
        { "112", R"("tp":112,"op":2,"cht":3,"chs":)" + persons },
        { "114", R"("tp":114,"es":true)" },
        { "115", R"("tp":115,"atAll":true)" },
        { "201", R"("tp":201,"agtId":"a","uv":{"id":"v","n":"V"},"av":{"id":"s","n":"S"})" },
        { "202", R"("tp":202,"agtId":"a","wgN":"w","uv":null,"av":{"n":"S","x":{}})" },
        { "203", R"("tp":203,"agtId":"a","clt":5)" },
        { "204", R"("tp":204,"agtId":"a","cdown":6,"idle":-7)" },
        { "301", R"("tp":301,"subtp":1,"bd":"b")" },
        { "305", R"("tp":305,"subtp":1,"bd":"b")" },
        { "another type", R"("tp":42,"subtp":1,"bd":"b","bar":true)" },
        { "no type", R"("subtp":1,"bd":"b")" },
        { "type null", R"("tp":null,"bd":"b")" },
    };
    // Collects the accepted kinds into one reply, which tests that nothing read for one message
    // leaks into the next.
    QByteArray all = "[";
    for (const auto &kind : kinds) {
        const QByteArray message = "{" + kind.second + "," + common + "}";
        // A group notice whose operation is past 16 bits is left out.
        const bool refused = kind.first == "111 op past 16 bits";
        // A single refused element makes the reading from the text give up the whole body, so this
        // kind gets its own row with 0 and stays out of the combined reply.
        row("kind " + kind.first, "[" + message + "]", refused ? 0 : 1);
        // The comma is written only once something follows the opening bracket, that is, when the
        // collected text is longer than one byte.
        if (!refused)
            all += (all.size() > 1 ? "," : "") + message;
    }
    row("every kind in one reply", all + "]", 1);
    row("the system session's 112", R"([{"tp":112,"sid":"system@x","mid":"m","op":2}])", 1);
    // The same message as in the row before, but with a text as op and a number as chs. The wrong
    // types make the body one for the parsed elements, whatever its sid is.
    row("the system session's 112 with an operation of another type",
        R"([{"tp":112,"sid":"system@x","mid":"m","op":"x","chs":7}])", 0);

    // Each member the records read, given each kind of value, in a message
    // whose type reads it.
    const QList<QPair<QByteArray, QByteArray>> members = {
        { "tp", "" },
        { "sid", R"("tp":1)" },
        { "ctr", R"("tp":1)" },
        { "ctrRsc", R"("tp":1)" },
        { "ct", R"("tp":1)" },
        { "ctrNn", R"("tp":1)" },
        { "seq", R"("tp":1)" },
        { "mid", R"("tp":1)" },
        { "fw", R"("tp":1)" },
        { "fm", R"("tp":1)" },
        { "sc", R"("tp":1)" },
        { "rtp", R"("tp":1)" },
        { "subtp", R"("tp":1)" },
        { "bd", R"("tp":1)" },
        { "bar", R"("tp":1)" },
        { "ats", R"("tp":2)" },
        { "arc", R"("tp":2)" },
        { "tid", R"("tp":2)" },
        { "tn", R"("tp":2,"tid":"t")" },
        { "fd", R"("tp":3)" },
        { "se", R"("tp":3)" },
        { "tt", R"("tp":3)" },
        { "srv", R"("tp":3)" },
        { "bc", R"("tp":3,"srv":1)" },
        { "st", R"("tp":3,"srv":1)" },
        { "sys", R"("tp":101)" },
        { "his", R"("tp":101)" },
        { "invitee", R"("tp":101)" },
        { "in", R"("tp":101)" },
        { "quitId", R"("tp":102)" },
        { "quitNick", R"("tp":102)" },
        { "subject", R"("tp":104)" },
        { "trId", R"("tp":105)" },
        { "trNick", R"("tp":105)" },
        { "shareId", R"("tp":106)" },
        { "shareNick", R"("tp":106)" },
        { "qr", R"("tp":107)" },
        { "vld", R"("tp":108)" },
        { "wm", R"("tp":109)" },
        { "chd", R"("tp":110)" },
        { "op", R"("tp":111)" },
        { "so", R"("tp":111)" },
        { "cht", R"("tp":112)" },
        { "chs", R"("tp":112)" },
        { "es", R"("tp":114)" },
        { "atAll", R"("tp":115)" },
        { "agtId", R"("tp":203)" },
        { "wgN", R"("tp":202)" },
        { "uv", R"("tp":201)" },
        { "av", R"("tp":201)" },
        { "clt", R"("tp":203)" },
        { "cdown", R"("tp":204)" },
        { "idle", R"("tp":204)" },
    };
    // One of each kind: taken by every reading, by some, by none.
    const QList<QByteArray> values = {
        "null",
        R"("")",
        R"("7")",
        "-0",
        "7",
        "2147483648",
        "true",
        "false",
        "1.5",
        "1000000000000000000",
        R"({"id":"i","n":"n"})",
        R"([{"id":"i"}])",
        R"("\u00e9\n")",
    };
    // Crosses the 53 members with the 13 values, which gives 689 rows. A member added to the
    // history readers belongs in the list above, with a type that reads it, so that its odd values
    // are compared as well.
    for (const auto &member : members) {
        for (const QByteArray &value : values) {
            QByteArray message = "{";
            // The prefix is empty for tp alone, because there the tested member is the type
            // itself.
            if (!member.second.isEmpty())
                message += member.second + ",";
            // sid is left out when it is the member under test, so that it appears once, with the
            // tested value.
            if (member.first != "sid")
                message += R"("sid":"s",)";
            // For ats with the value 7 this gives {"tp":2,"sid":"s","mid":"m","ats":7}, followed
            // by the plain message n.
            message += R"("mid":"m",")" + member.first + "\":" + value + "}";
            // A second, plain message: an element given up is not the reply.
            row(member.first + " as " + value, "[" + message + R"(,{"tp":1,"sid":"s","mid":"n"}])",
                -1);
        }
    }
    // Numbers are taken where texts belong, and the 18 digits of bd must come out unchanged. As a
    // double they would lose their last digits.
    row("a text as a number", R"([{"tp":1,"sid":7,"mid":-3,"bd":123456789012345678}])", 1);
    row("a flag as a number", R"([{"tp":1,"sid":"s","fw":2,"bar":0}])", 1);
    // Leniency runs one way only: a number may stand for a text or a flag, but a quoted value does
    // not stand for a number, a type or a flag, as this row and the next two show.
    row("a number as a text", R"([{"tp":1,"sid":"s","seq":"7"}])", 0);
    row("a type as a text", R"([{"tp":"1","sid":"s"}])", 0);
    row("a flag as a text", R"([{"tp":1,"sid":"s","bar":"true"}])", 0);
    // The number has 19 digits and would still fit into 64 bits. The reading from the text stops
    // at 18 digits, where no overflow is possible, and leaves longer ones to the parsed elements.
    row("a number past 18 digits", R"([{"tp":1,"sid":"s","seq":1234567890123456789}])", 0);
    // 4294967297 is 2 to the power of 32 plus 1. Cut to 32 bits it would become type 1, an
    // ordinary text message.
    row("a type past int", R"([{"tp":4294967297,"sid":"s"}])", 0);

    // Keys given twice: the parsed element keeps the last.
    row("a member given twice", R"([{"tp":1,"sid":"s","mid":"a","mid":"b"}])", 0);
    // The first tp says 1 and the last says 2, and ats is read for type 2. Going by the first one
    // would give a different record than the parsed element does.
    row("a type given twice", R"([{"tp":1,"sid":"s","tp":2,"ats":"x"}])", 0);
    row("a person's id given twice", R"([{"tp":101,"sid":"s","invitee":[{"id":"a","id":"b"}]}])",
        0);
    row("an agent's id given twice", R"([{"tp":201,"sid":"s","uv":{"id":"a","id":"b"}}])", 0);
    // A repeated member that no record reads cannot change the result, so the body is still taken.
    // The next row repeats ats, which type 1 does not read but the reader knows, and that is
    // enough to give the body up.
    row("an unknown member given twice", R"([{"tp":1,"sid":"s","x":1,"x":[2]}])", 1);
    row("a member read by another type given twice", R"([{"tp":1,"sid":"s","ats":"a","ats":"b"}])",
        0);

    // Texts, blanks and shapes.
    row("escapes",
        R"([{"tp":1,"sid":"s\"1\\","mid":"\u7ec4\ud83d\ude00\n\/","bd":"a\u0000b\t",)"
        R"("ctrNn":"\u00e9","sc":"\b\f\r"}])",
        1);
    row("an escape in a key", R"([{"tp":1,"s\u0069d":"s"}])", 0);
    // Empty texts here and nulls in the next row: historyLines shows them differently, so the
    // reading from the text must keep the two apart just as the parsed reading does.
    row("empty texts", R"([{"tp":1,"sid":"s","mid":"","bd":"","ctr":""}])", 1);
    row("nulls", R"([{"tp":1,"sid":"s","mid":null,"bd":null,"ct":null,"fw":null,"bar":null}])", 1);
    // Carriage returns, line feeds, tabs and spaces stand in every place where JSON allows them,
    // including between a key and its colon.
    row("blanks everywhere",
        "\r\n [ { \"tp\" : 101 ,\n\t\"sid\" : \"s\" , \"in\" :\ttrue , \"sys\"\n:\nfalse ,"
        " \"invitee\" : [ { \"id\" : \"u\" , \"s\" : true } ] } ] \n",
        1);
    // This row and the next differ only in the numbers of the unknown members: -2.5 and 1e5 here,
    // -2 and 0.5 there. Skipping a member still means checking it, so its value can decide whether
    // the body is taken.
    row("members it does not know",
        R"([{"tp":1,"sid":"s","x":{"a":[true,false,null,{"b":-2.5}]},"y":"z","w":1e5}])", 0);
    row("members it does not know, plain",
        R"([{"tp":1,"sid":"s","x":{"a":[true,false,null,{"b":-2}]},"y":"z","w":0.5}])", 1);
    row("an element null", R"([{"tp":1,"sid":"s"},null])", 0);
    row("an element a text", R"(["x",{"tp":1,"sid":"s"}])", 0);
    // An empty object has no sid but is a proper element, so the body is taken. The null and the
    // text in the two rows before are not objects and make the reading from the text give up.
    row("an element an empty object", R"([{},{"tp":1,"sid":"s"}])", 1);
    row("persons not an array", R"([{"tp":101,"sid":"s","invitee":"u"}])", 0);
    row("a person not an object", R"([{"tp":106,"sid":"s","invitee":[null]}])", 0);
    // An object as a person's s does not stop the reading, while in the two rows before a wrong
    // list or a wrong person does.
    row("a person's s an object", R"([{"tp":106,"sid":"s","invitee":[{"id":"u","s":{}}]}])", 1);
    row("an agent not an object", R"([{"tp":201,"sid":"s","av":[]}])", 0);
    row("comments", "[/* c */{\"tp\":1,\"sid\":\"s\"} // d\n]", 0);
    row("trailing commas", R"([{"tp":1,"sid":"s",},])", 0);
    row("byte-order mark", "\xEF\xBB\xBF[{\"tp\":1,\"sid\":\"s\"}]", 0);
    row("a lone surrogate escape", R"([{"tp":1,"sid":"\udc00"}])", 0);
    // The byte 0xFF cannot occur in UTF-8, so the text cannot be taken over byte for byte.
    row("not UTF-8", "[{\"tp\":1,\"sid\":\"\xff\"}]", 0);
    // The first array is complete and good, so a reader that stopped at its closing bracket would
    // take the body. The end of the text has to be checked too.
    row("garbage after the reply", R"([{"tp":1,"sid":"s"}] [])", 0);
    row("cut short", R"([{"tp":1,"sid":"s"})", 0);
    row("blank", " \n", 0);
}

// Reads each body three ways: from the parsed elements, from the text alone, and through read,
// which the clients use. The parsed reading is the measure for the other two. A 0 in the table
// does not mean a bad reply, only that the reading from the text must leave it alone.
void TestProfileHistoryHostile::historyTextAndTreeReadAlike()
{
    QFETCH(QByteArray, body);
    QFETCH(int, plain);

    QList<ServerMessageData> fromTree;
    QString treeError;
    const bool treeRead = ServerHistoryReader::readParsed(body, &fromTree, &treeError);

    // A record placed in the list beforehand shows what the reading from the text does to its
    // output. On success the list must hold the reply's records and no longer this one; on failure
    // it must hold this one and nothing else.
    ServerMessageData kept;
    kept.sid = QStringLiteral("kept");
    QList<ServerMessageData> fromText { kept };
    const bool textRead = ServerHistoryReader::readPlain(body, &fromText);
    // Rows with -1 set no expectation here, but the comparisons below still hold for them.
    if (plain >= 0)
        QCOMPARE(textRead, plain == 1);
    if (textRead) {
        // The reading from the text may refuse what the parsed one takes, but never the other way
        // round.
        QVERIFY(treeRead);
        QCOMPARE(historyLines(fromText), historyLines(fromTree));
    } else {
        // Giving up can come after some elements have already been read. None of them may be left
        // in the list, because the parsed elements are then used for the whole reply.
        QCOMPARE(historyLines(fromText), historyLines({ kept }));
    }

    // The client's way gives the parsed reading's outcome, records and error.
    QList<ServerMessageData> fromRead;
    QString readError;
    // For the body 12 both ways return false and must report the same error text. For a body that
    // the text reading gives up, the records must still be those of the parsed one.
    QCOMPARE(ServerHistoryReader::read(body, &fromRead, &readError), treeRead);
    QCOMPARE(historyLines(fromRead), historyLines(fromTree));
    QCOMPARE(readError, treeError);
}

// A QCoreApplication gives the event loop that the clients need, without a display. The moc file
// has to be included below because the Q_OBJECT class is declared in this source file and not in a
// header.
TOVANE_TEST_MAIN(TestProfileHistoryHostile, QCoreApplication)
#include "tst_profile_history_hostile.moc"
