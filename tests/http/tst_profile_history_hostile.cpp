// The readers of the profile, history and system-message replies against
// hostile bodies: wrong types at every level, missing members, very long
// texts, NULs and quotes, unsafe picture names, numbers beyond 64 bits and
// nesting past the JSON layer's limit. Each gives one plain result, kept byte
// for byte where it is readable; a few rows go end to end through the clients.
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
    bool readable = false;
    QString payload;
};

ProfileReading readAs(const QString &family, const QByteArray &body)
{
    ProfileReading reading;
    if (family == QLatin1String("vcard")) {
        const VcardReplyReader reader(body, QStringLiteral("C1"));
        reading.readable = reader.outcome() != VcardReplyReader::Unreadable;
        const VcardInfo &card = reader.card();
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
        for (const ServerMessageData &message : messages)
            parts << message.mid + QLatin1Char(':') + message.bd;
        reading.payload = parts.join(QLatin1Char(';'));
    } else if (family == QLatin1String("statuses")) {
        int code = 0;
        QMap<QString, bool> statuses;
        reading.readable = HttpHistoryMsg::readStatusList(body, &code, &statuses);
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
    return object.mid(5, object.size() - 6);
}

} // namespace

class TestProfileHistoryHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readers_data();
    void readers();
    void throughClients();

private:
    Environment m_environment;
};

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

    const QString big(1 << 20, QLatin1Char('x'));
    const QString hostile
        = QStringLiteral("a") + QChar(0) + QStringLiteral("b'; DROP TABLE t;--\"");
    const QByteArray deep = nestedArrays(1100);
    const QString unreadCard = QStringLiteral("0|||");

    // vCard
    QTest::newRow("vcard: code text")
        << "vcard" << QByteArray(R"({"code":"0"})") << false << unreadCard;
    QTest::newRow("vcard: code fraction")
        << "vcard" << QByteArray(R"({"code":0.5})") << false << unreadCard;
    QTest::newRow("vcard: code missing")
        << "vcard" << QByteArray(R"({"data":{}})") << false << unreadCard;
    QTest::newRow("vcard: code beyond 64 bits")
        << "vcard" << QByteArray(R"({"code":18446744073709551616})") << false << unreadCard;
    QTest::newRow("vcard: root an array") << "vcard" << QByteArray("[0]") << false << unreadCard;
    QTest::newRow("vcard: data a number")
        << "vcard" << QByteArray(R"({"code":0,"data":3})") << false << unreadCard;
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
    QTest::newRow("vcard: version beyond int")
        << "vcard" << QByteArray(R"({"code":0,"data":{"userId":"u","version":1e12}})") << false
        << unreadCard;
    QTest::newRow("vcard: 1 MB sign kept")
        << "vcard" << QByteArray(R"({"code":0,"data":{"userId":"u","sign":)") + quoted(big) + "}}"
        << true << QStringLiteral("3|u|") + big + QLatin1Char('|') + kDefaultHead;
    QTest::newRow("vcard: NUL and quotes kept")
        << "vcard"
        << QByteArray(R"({"code":0,"data":{"userId":"u","sign":)") + quoted(hostile) + "}}" << true
        << QStringLiteral("3|u|") + hostile + QLatin1Char('|') + kDefaultHead;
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
    QTest::newRow("emails: data a number")
        << "emails" << QByteArray(R"({"code":0,"data":12})") << true << QStringLiteral("12");
    QTest::newRow("emails: 1 MB kept")
        << "emails" << QByteArray(R"({"code":0,"data":)") + quoted(big) + "}" << true << big;
    QTest::newRow("emails: code text")
        << "emails" << QByteArray(R"({"code":"0","data":"a"})") << false << QString();

    // Label list and added label
    QTest::newRow("labels: a text")
        << "labels" << QByteArray(R"({"code":0,"labels":"a"})") << false << QString();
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
    QTest::newRow("history: wrong types dropped")
        << "history"
        << QByteArray(
               R"([{"tp":1,"sid":["s"],"mid":"a"},{"tp":1,"sid":"s","mid":{}},
                          {"tp":101,"sid":"s","mid":"b","invitee":{"id":"x"}},
                          {"tp":201,"sid":"s","mid":"c","uv":"x"},
                          {"tp":1,"sid":"s","mid":"ok","bd":"fine"}, null, "x", 3])")
        << true << QStringLiteral("ok:fine");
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
    QTest::newRow("statuses: id a number")
        << "statuses" << QByteArray(R"({"code":0,"data":[{"msgId":5,"status":1}]})") << true
        << QStringLiteral("5=1;");
    QTest::newRow("statuses: code text")
        << "statuses" << QByteArray(R"({"code":"0"})") << false << QString();
    QTest::newRow("statuses: root an array")
        << "statuses" << QByteArray("[]") << false << QString();

    // System-message query
    QTest::newRow("sysmsg: data an array")
        << "sysmsg" << QByteArray(R"({"code":0,"data":[1]})") << false << QString();
    QTest::newRow("sysmsg: state a text")
        << "sysmsg" << QByteArray(R"({"code":0,"data":{"a":"1"}})") << false << QString();
    QTest::newRow("sysmsg: state an object")
        << "sysmsg" << QByteArray(R"({"code":0,"data":{"a":{}}})") << false << QString();
    QTest::newRow("sysmsg: state beyond int")
        << "sysmsg" << QByteArray(R"({"code":0,"data":{"a":99999999999}})") << false << QString();
    QTest::newRow("sysmsg: quotes in a name kept")
        << "sysmsg" << QByteArray(R"({"code":0,"data":{"r'; --":2}})") << true
        << QStringLiteral("r'; --=2;");
    QTest::newRow("sysmsg: deep nesting")
        << "sysmsg" << QByteArray(R"({"code":0,"data":)") + deep + "}" << false << QString();
}

void TestProfileHistoryHostile::readers()
{
    QFETCH(QString, family);
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    QFETCH(QString, payload);
    const ProfileReading reading = readAs(family, body);
    QCOMPARE(reading.readable, readable);
    if (reading.payload.size() > 1000 || payload.size() > 1000) {
        QCOMPARE(reading.payload.size(), payload.size());
        QVERIFY(reading.payload == payload);
    } else {
        QCOMPARE(reading.payload, payload);
    }
}

void TestProfileHistoryHostile::throughClients()
{
    // Hostile replies end in each client's one failure result.
    const QByteArray deep = nestedArrays(1100);
    struct Case
    {
        QString url;
        QByteArray body;
        std::function<QObject *()> start;
        QString signal;
        QVariant first; // the signal's first argument
    };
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
        m_environment.service().setReply(QUrl(c.url).host(), QUrl(c.url).path(),
                                         FakeReply::json(c.body));
        QObject *client = c.start();
        const ClientSignals signals_(client);
        const ClientWatch watch(client);
        WAIT_VERIFY(watch.allGone());
        QCOMPARE(signals_.emitted(), QStringList { c.signal });
        QCOMPARE(signals_.first(c.signal).value(0), c.first);
    }
}

TOVANE_TEST_MAIN(TestProfileHistoryHostile, QCoreApplication)
#include "tst_profile_history_hostile.moc"
