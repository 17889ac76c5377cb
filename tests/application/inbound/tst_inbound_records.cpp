#include "baseevent.h"
#include "busrecorder.h"
#include "eventmanager.h"
#include "mainwindowtestkit.h"
#include "pluginids.h"
#include "recordliveness.h"
#include "records/account/cloudemotiondata.h"
#include "standindecode.h"
#include "testmain.h"

#include <QDataStream>
#include <QJsonArray>

using namespace MainWindowTestKit;

namespace {

// How a case writes the payload.
enum class Shape {
    Acts, // whole values; the row acts with the record
    ConditionFalse, // whole values; the row's condition is false
    ZeroAddress, // whole values, the address 0
    Short, // the payload ends inside the address
    Garbled, // a string before the address has an impossible length
};

// The layout of an event to the main program: "S" string, "I" int, "B" bool,
// "L" string list, or a record type's name. Built from the handler's tables.
struct Layout
{
    int code;
    QStringList args;
    // The record fields with which the row acts, and those that make its
    // condition false (empty: the row has no condition on the record).
    QJsonObject fields;
    QJsonObject falseFields;
    // The bools with which the row acts, and those that make it do nothing.
    QList<bool> bools;
    QList<bool> falseBools;
};

const QList<Layout> &layouts()
{
    const QJsonObject urgentToMe { { "sessionId", "d-1" }, { "msgContent", "now" },
                                   { "unAckUserIds", QJsonArray { "u1" } } };
    const QJsonObject urgentOtherCase { { "sessionId", "d-2" }, { "msgContent", "now" },
                                        { "unAckUserIds", QJsonArray { "U1" } } };
    static const QList<Layout> all = {
        { 4105, { "QMap<QString,FriendData>" }, { { "keys", QJsonArray { "f1" } } } },
        { 4170, { "S", "CServiceNumData" }, { { "servicecode", "s1" }, { "name", "svc" } } },
        { 4174, { "LoginConfigData" }, { { "accountName", "a" }, { "userId", "u1" } } },
        { 4193, { "S", "MessageData" }, { { "chatJid", "u2" } } },
        { 4251, { "S", "MessageData" }, { { "chatJid", "u2" }, { "msgText1", "u2" } } },
        { 4281, { "S", "S", "QPixmap", "QSize", "S" }, { { "width", 8 }, { "height", 8 } } },
        { 4345, { "MessageData" }, { { "chatJid", "u2" } } },
        { 4383, { "MucData" }, { { "roomJid", "g1@muc.test" }, { "roomName", "G" } } },
        { 4400, { "QList<RequestData>" }, { { "keys", QJsonArray { "r1" } } } },
        { 4432, { "MucData", "B" }, { { "roomJid", "g2@muc.test" }, { "roomName", "G2" } }, {}, { true } },
        { 4522, { "SysUIData" }, { { "themeName", "none" } } },
        { 4573, { "TrayNoticeData" }, { { "invitationId", "i1" } } },
        { 4617, { "TrayNoticeData" }, { { "invitationId", "i2" }, { "kind", 1 } } },
        { 4816, { "B", "I", "B", "I", "DingMsgData" }, urgentToMe, urgentOtherCase,
          { true, false }, { false, false } },
        { 4818, { "B", "I", "I", "I", "I", "QList<DingReplyData>" },
          { { "replies", QJsonArray { QJsonObject { { "sessionId", "d-1" }, { "content", "ok" } } } } },
          { { "replies", QJsonArray {} } }, { true } },
        { 5016, { "I", "QList<CloudEmotionData>", "S" }, {} },
        { 5058, { "QList<LaterMsgData>" }, { { "messages", QJsonArray { QJsonObject { { "key", "k" } } } } } },
        { 5072, { "B", "I", "B", "I", "DuuMsgData" }, urgentToMe, urgentOtherCase,
          { true, false }, { true, true } },
    };
    return all;
}

const Layout &layoutOf(int code)
{
    for (const Layout &layout : layouts()) {
        if (layout.code == code)
            return layout;
    }
    qFatal("no layout for %d", code);
    return layouts().first();
}

bool isRecord(const QString &arg)
{
    return arg.size() > 1;
}

struct MadeRecord
{
    QString type;
    qint64 address = 0;
};

qint64 makeRecord(const QString &type, const QJsonObject &fields)
{
    if (type == QLatin1String("QList<CloudEmotionData>")) {
        CloudEmotionData picture;
        picture.requestId = QStringLiteral("c1");
        return qint64(quintptr(new QList<CloudEmotionData> { picture }));
    }
    const StandinDecode::RecordKind *kind = StandinDecode::recordKind(type);
    return kind ? qint64(quintptr(kind->create(fields))) : 0;
}

void destroyMadeRecord(const MadeRecord &record)
{
    if (record.type == QLatin1String("QList<CloudEmotionData>")) {
        delete reinterpret_cast<QList<CloudEmotionData> *>(quintptr(record.address));
        return;
    }
    StandinDecode::recordKind(record.type)->destroy(reinterpret_cast<void *>(quintptr(record.address)));
}

// The payload of a case, and the records it addresses.
QByteArray payloadFor(const Layout &layout, Shape shape, QList<MadeRecord> *records)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const bool falseCase = shape == Shape::ConditionFalse;
    const QList<bool> bools = falseCase && !layout.falseBools.isEmpty() ? layout.falseBools : layout.bools;
    const QJsonObject fields = falseCase && !layout.falseFields.isEmpty() ? layout.falseFields : layout.fields;
    int boolIndex = 0;
    bool garbled = false;
    int cut = -1;
    for (const QString &arg : layout.args) {
        if (arg == QLatin1String("S")) {
            if (shape == Shape::Garbled && !garbled) {
                // An odd byte count: no string of Qt's, so the read fails here.
                out << quint32(3);
                garbled = true;
            } else {
                out << QStringLiteral("u2");
            }
        } else if (arg == QLatin1String("I")) {
            out << qint32(1);
        } else if (arg == QLatin1String("B")) {
            out << bools.value(boolIndex++, false);
        } else if (shape == Shape::ZeroAddress) {
            out << qint64(0);
        } else {
            const qint64 address = makeRecord(arg, fields);
            records->append({ arg, address });
            out << address;
            if (shape == Shape::Short && cut < 0)
                cut = bytes.size() - 4;
        }
    }
    return cut < 0 ? bytes : bytes.left(cut);
}

} // namespace

class TestInboundRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void freedOnce_data();
    void freedOnce();
    void trailingTextMissingStillFrees();
    void photoStaysTheSenders();

private:
    MainWindowBed m_bed;
};

void TestInboundRecords::initTestCase()
{
    if (!RecordLiveness::isAvailable())
        QSKIP("only the sanitizer's allocator tells a freed record");
    m_bed.programRows = true;
    QVERIFY(m_bed.start(QStringLiteral("records")));
    window();
}

void TestInboundRecords::cleanupTestCase()
{
    if (RecordLiveness::isAvailable())
        m_bed.stop();
}

void TestInboundRecords::freedOnce_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("async");
    for (const Layout &layout : layouts()) {
        QList<QPair<const char *, Shape>> shapes { { "acts", Shape::Acts },
                                                   { "address 0", Shape::ZeroAddress },
                                                   { "short", Shape::Short } };
        if (!layout.falseFields.isEmpty() || !layout.falseBools.isEmpty())
            shapes.append({ "condition false", Shape::ConditionFalse });
        if (layout.args.indexOf(QStringLiteral("S")) >= 0
            && layout.args.indexOf(QStringLiteral("S")) < layout.args.size() - 1)
            shapes.append({ "garbled text before", Shape::Garbled });
        for (const auto &shape : shapes) {
            for (bool async : { false, true }) {
                QTest::addRow("%d %s %s", layout.code, shape.first, async ? "posted" : "sent")
                    << layout.code << int(shape.second) << async;
            }
        }
    }
}

// A row frees the record it takes over once, whether it acts or not; with
// address 0 it frees nothing; after a short or garbled value the address is
// not used (the record is then still the test's to free).
void TestInboundRecords::freedOnce()
{
    QFETCH(int, code);
    QFETCH(int, shape);
    QFETCH(bool, async);
    const Layout &layout = layoutOf(code);
    QList<MadeRecord> records;
    const QByteArray payload = payloadFor(layout, Shape(shape), &records);
    auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_TALKCORE), {}, true, async);
    EventManager::instance()->dispatch(event);
    if (async)
        QCoreApplication::sendPostedEvents(EventManager::instance());
    else
        delete event;

    const bool used = Shape(shape) != Shape::Short && Shape(shape) != Shape::Garbled;
    for (const MadeRecord &record : records) {
        QCOMPARE(RecordLiveness::isLive(record.address), !used);
        if (!used)
            destroyMadeRecord(record);
    }
    // What the rows passed on reaches the stand-ins and is freed there.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// 5016's list is freed when the text after its address is missing.
void TestInboundRecords::trailingTextMissingStillFrees()
{
    auto *list = new QList<CloudEmotionData> { CloudEmotionData() };
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << qint32(0) << qint64(quintptr(list));
    BaseEvent event(5016, payload, QLatin1String(PLUGIN_ID_MAIN), QLatin1String(PLUGIN_ID_TALKPANEL));
    EventManager::instance()->dispatch(&event);
    QVERIFY(!RecordLiveness::isLive(qint64(quintptr(list))));
}

void TestInboundRecords::photoStaysTheSenders()
{
    auto *picture = new QPixmap(5, 5);
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << qint64(quintptr(picture));
    auto *event = new BaseEvent(4280, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_PEERCORE), {}, true, true);
    EventManager::instance()->dispatch(event);
    QCoreApplication::sendPostedEvents(EventManager::instance());
    QVERIFY(RecordLiveness::isLive(qint64(quintptr(picture))));
    delete picture;
}

TOVANE_TEST_MAIN(TestInboundRecords, QApplication)
#include "tst_inbound_records.moc"
