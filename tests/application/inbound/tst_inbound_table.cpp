#include "baseevent.h"
#include "busrecorder.h"
#include "core/programstarter.h"
#include "eventmanager.h"
#include "mainwindowtestkit.h"
#include "modalanswerer.h"
#include "pluginids.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/qcefview.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"

#include <QApplication>
#include <QDataStream>
#include <QPointer>
#include <QRect>
#include <QSet>

using namespace MainWindowTestKit;

namespace {

// What a code answers a plug-in that asks synchronously.
enum class Reply { None, Empty, Int, Bool, Int64, Text, FiveTexts, Rect };

struct Row
{
    int code;
    Reply reply;
};

// Every code the plug-ins send to the main program, with its reply: the
// handler's own tables and the main window's.
const QList<Row> &inboundCodes()
{
    static const QList<Row> rows = [] {
        QList<Row> all;
        const auto none = [&all](std::initializer_list<int> codes) {
            for (int code : codes)
                all.append({ code, Reply::None });
        };
        // Signal hub.
        none({ 4101, 4105, 4107, 4121, 4134, 4171, 4175, 4194, 4210, 4212, 4215, 4219, 4280,
               4310, 4379, 4400, 4408, 4522, 4559, 4560, 4564, 4565, 4618, 4624, 4718, 4719,
               4803, 4860 });
        // Tray, notices and prompts.
        none({ 4098, 4099, 4148, 4170, 4173, 4184, 4185, 4243, 4186, 4244, 4199, 4203, 4204,
               4346, 4347, 4388, 4432, 4442, 4691, 4488, 4520, 4573, 4617, 4816, 4818, 4865,
               4962, 5057, 5058, 5064, 5072, 5076, 5105 });
        // Votes.
        none({ 4708, 4709, 4712, 4713 });
        // Plug-in host, feature switches, registry.
        all.append({ { 4405, Reply::Bool }, { 4406, Reply::Bool }, { 4407, Reply::Int64 },
                     { 4599, Reply::Bool }, { 4650, Reply::Text } });
        none({ 4491, 4600, 5118, 5119 });
        // The cloud-disk user record and the other state.
        none({ 4222, 4223 });
        all.append({ { 4233, Reply::FiveTexts }, { 4281, Reply::Text }, { 4183, Reply::Empty } });
        none({ 4187, 4193, 4195, 4196, 4242, 4262, 4345, 4386, 4387, 4644, 5109, 5112, 5115 });
        // The main window.
        all.append({ { 4176, Reply::Int }, { 4463, Reply::Int }, { 4464, Reply::Bool },
                     { 4503, Reply::Int }, { 4684, Reply::Text }, { 4812, Reply::Bool },
                     { 4993, Reply::Bool }, { 5010, Reply::Rect } });
        none({ 4174, 4177, 4188, 4198, 4207, 4224, 4226, 4251, 4252, 4311, 4327, 4382, 4383,
               4390, 4420, 4502, 4523, 4535, 4577, 4582, 4603, 4615, 4657, 4658, 4659, 4660,
               4663, 4668, 4683, 4687, 4688, 4689, 4705, 5117, 4715, 4793, 4795, 4806, 4809,
               4862, 4903, 4904, 4907, 4908, 4932, 4934, 4941, 4945, 4994, 5015, 5016, 5063,
               5097, 5098, 5106 });
        // Those that end or restart the program run last.
        none({ 4656, 4661, 4662 });
        return all;
    }();
    return rows;
}

// Decodes a reply of `kind`; false when the payload is not one.
bool isReply(Reply kind, const QByteArray &payload)
{
    QDataStream in(payload);
    switch (kind) {
    case Reply::None:
        return false;
    case Reply::Empty:
        return payload.isEmpty();
    case Reply::Int: {
        qint32 value = 0;
        in >> value;
        break;
    }
    case Reply::Bool: {
        bool value = false;
        in >> value;
        break;
    }
    case Reply::Int64: {
        qint64 value = 0;
        in >> value;
        // The asker frees the list the address names.
        delete reinterpret_cast<QStringList *>(quintptr(value));
        break;
    }
    case Reply::Text: {
        QString value;
        in >> value;
        break;
    }
    case Reply::FiveTexts:
        for (int i = 0; i < 5; ++i) {
            QString value;
            in >> value;
        }
        break;
    case Reply::Rect: {
        QRect value;
        in >> value;
        break;
    }
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}

// Starts nothing: the restart code must not start this test again.
class TableStarter : public ProgramStarter
{
public:
    bool start(const QString &, const QStringList &) override
    {
        ++started;
        return false;
    }
    int started = 0;
};

} // namespace

class TestInboundTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyCodeIsServed();
    void emptyPayloads_data();
    void emptyPayloads();

private:
    MainWindowBed m_bed;
    ModalAnswerer *m_answerer = nullptr;
    TableStarter m_starter;
};

void TestInboundTable::initTestCase()
{
    m_bed.programRows = true;
    QVERIFY(m_bed.start(QStringLiteral("table")));
    // Closing the window minimises it without asking: the close prompt is
    // the close tests' matter, and a prompt shown again would wait here.
    m_bed.settings.strMainWindowWarn = QStringLiteral("1");
    m_bed.settings.strCloseMainWindow = QStringLiteral("2");
    window();
    m_answerer = new ModalAnswerer;
    ProgramStarter::setCurrent(&m_starter);
}

void TestInboundTable::cleanupTestCase()
{
    // The pages some codes open (the campaign page, the mail containers) go
    // before the application: the web profile must outlive every page.
    QList<QPointer<QWidget>> pages;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->inherits("CMainWindowNew") && widget->findChild<QCefView *>())
            pages << widget;
    }
    for (const QPointer<QWidget> &page : qAsConst(pages))
        delete page.data();
    delete m_answerer;
    ProgramStarter::setCurrent(nullptr);
    m_bed.stop();
}

// With the program's start-up the handler serves the 158 codes, and no other.
void TestInboundTable::everyCodeIsServed()
{
    QSet<int> codes;
    for (const Row &row : inboundCodes())
        codes.insert(row.code);
    QCOMPARE(codes.size(), 158);
    QCOMPARE(inboundCodes().size(), 158);
    for (int code : qAsConst(codes))
        QVERIFY2(EventManager::handlesMainEvent(code), qPrintable(QString::number(code)));
    for (int code : { 4097, 4100, 4500, 5120 })
        QVERIFY2(!EventManager::handlesMainEvent(code), qPrintable(QString::number(code)));
}

void TestInboundTable::emptyPayloads_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("reply");
    QTest::addColumn<bool>("async");
    for (const Row &row : inboundCodes()) {
        QTest::addRow("%d sent", row.code) << row.code << int(row.reply) << false;
        QTest::addRow("%d posted", row.code) << row.code << int(row.reply) << true;
    }
}

// Each code, sent and posted by a plug-in with an empty payload, runs (the
// sanitizers watch for crashes and leaks); a synchronous one with a reply
// gets it, one without keeps its payload.
void TestInboundTable::emptyPayloads()
{
    QFETCH(int, code);
    QFETCH(int, reply);
    QFETCH(bool, async);
    StandinProbe *talkCore = StandinBed::probe(QStringLiteral("TalkCore"));
    QVERIFY(talkCore);
    auto *event = new BaseEvent(code, QByteArray(), QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_TALKCORE), {}, true, async);
    if (async) {
        talkCore->postAs(event);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        return;
    }
    talkCore->sendAs(event);
    const QByteArray payload = event->payload;
    delete event;
    if (Reply(reply) == Reply::None)
        QCOMPARE(payload, QByteArray());
    else
        QVERIFY2(isReply(Reply(reply), payload), payload.toHex().constData());
    QCoreApplication::sendPostedEvents();
}

TOVANE_TEST_MAIN_PREPARED(TestInboundTable, QApplication, CCefManager::prepareApplication())
#include "tst_inbound_table.moc"
