/*
 * Checks how feature switches decide which numbered features are on, first through scripted
 * fetches and then through events sent by a plug-in. Two hooks installed once for the whole run
 * tie the tests to the application: a factory that supplies a scripted client for a fetch, and an
 * updater that counts button refreshes. The fetch helper writes the outcome into members, and the
 * factory reads them when the client is made. A new context before each test or data row drops the
 * stored list, while the clients made so far stay recorded across tests. The plug-in tests load
 * the plug-ins themselves and unload them at the end.
 */
#include "baseevent.h"
#include "cfeaturecontrol.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"

#include <QDataStream>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using SwitchList = QMap<QString, QString>;

namespace {

// Stands in for the feature-switch client: answers its one fetch with the
// scripted result on the next turn of the event loop.
class ScriptedClient : public QObject
{
    Q_OBJECT

public:
    // The outcome is fixed here, so a later change of the test's next outcome does not alter a
    // client that already exists.
    ScriptedClient(bool success, const SwitchList &list, QObject *parent)
        : QObject(parent)
        , m_success(success)
        , m_list(list)
    { }
    // Can be called by name through the meta-object, so a caller that holds the client as a plain
    // QObject can start the fetch.
    Q_INVOKABLE void getFeatureList()
    {
        // The zero timer puts the answer off until the event loop runs; fetch() needs that,
        // because it attaches its spy after the request. With this as context object, a deleted
        // client answers nothing.
        QTimer::singleShot(0, this, [this] { emit signal_getFeatureListDone(m_success, m_list); });
    }

signals:
    // String-based connections compare parameter types as written, so the alias SwitchList here
    // would not match a slot that spells out the map type.
    void signal_getFeatureListDone(bool bSuccess, QMap<QString, QString> listFeatureList);

private:
    bool m_success;
    SwitchList m_list;
};

// Builds both requests and expected replies, so the type passed in matters as much as the value:
// true becomes the single byte 01, while qint32(7) becomes 00 00 00 07.
template<typename T> QByteArray switchPayload(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

} // namespace

class TestFeatureSwitches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void everySwitchOnBeforeAnyList_data();
    void everySwitchOnBeforeAnyList();
    void fetchResults_data();
    void fetchResults();
    void newClientPerFetch();
    void pluginQueries_data();
    void pluginQueries();
    void pluginStoresListAtOnce();

private:
    void fetch(bool success, const SwitchList &list);

    // Owned here; CommonFun gets the bare pointer and must be given the new one whenever this is
    // replaced.
    std::unique_ptr<AppContext> m_context;
    int m_refreshes = 0;
    // Grows over the whole run, as init() leaves it alone. The guarded pointers turn null when a
    // client is deleted.
    QList<QPointer<ScriptedClient>> m_clients;
    // Outcome for the next client; fetch() must set it and the list before it sends the request.
    bool m_nextSuccess = true;
    SwitchList m_nextList;
};

void TestFeatureSwitches::initTestCase()
{
    EventManager::setFeatureButtonsUpdater([this] { ++m_refreshes; });
    CFeatureControl::setClientFactory([this](QObject *parent) {
        auto *client = new ScriptedClient(m_nextSuccess, m_nextList, parent);
        m_clients.append(client);
        return client;
    });
    StandinBed::makePluginsDir("switches", { "TalkCore.dll" });
}

// Qt Test runs this before every data row as well, so neither a stored list nor a refresh count
// passes from one row to the next.
void TestFeatureSwitches::init()
{
    // A fresh context: no switch list stored yet.
    m_context = std::make_unique<AppContext>();
    CommonFun::setAppContext(m_context.get());
    m_refreshes = 0;
}

void TestFeatureSwitches::cleanupTestCase()
{
    StandinBed::reset();
    // The context dies with this object, so the shared pointer to it is cleared first.
    CommonFun::setAppContext(nullptr);
}

void TestFeatureSwitches::fetch(bool success, const SwitchList &list)
{
    m_nextSuccess = success;
    m_nextList = list;
    const int before = m_clients.size();
    EventManager::instance()->requestFeatureSwitches();
    // Exactly one new client proves that the request went through the factory, and makes the last
    // entry the one to listen to.
    QCOMPARE(m_clients.size(), before + 1);
    QSignalSpy done(m_clients.last().data(), &ScriptedClient::signal_getFeatureListDone);
    QVERIFY(done.wait());
}

void TestFeatureSwitches::everySwitchOnBeforeAnyList_data()
{
    QTest::addColumn<int>("number");
    for (int number : { 0, 1, 3, 7, 55 })
        QTest::addRow("%d", number) << number;
}

// Asks through the event manager and through the static function, which must agree while no list
// is stored.
void TestFeatureSwitches::everySwitchOnBeforeAnyList()
{
    QFETCH(int, number);
    QVERIFY(EventManager::instance()->isFeatureEnabled(number));
    QVERIFY(CFeatureControl::isFeatureEnabled(number));
}

void TestFeatureSwitches::fetchResults_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<SwitchList>("list");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QList<int>>("on");
    QTest::addColumn<QList<int>>("off");

    const QList<int> all = { 0, 1, 3, 7, 55 };
    // A successful fetch with an empty list counts as no list, so the five numbers stay on.
    QTest::newRow("empty list") << true << SwitchList() << false << all << QList<int>();
    // The list does name VOIP, but a failed fetch must not store it.
    QTest::newRow("failed fetch") << false << SwitchList { { "VOIP", "1" } } << false << all
                                  << QList<int>();
    QTest::newRow("no VOIP") << true << SwitchList { { "WEIBO_TOPIC", "1" } } << true
                             << QList<int> { 0 } << QList<int> { 1, 3, 7, 55 };
    // The presence of a name switches a feature on, not its value: 7 is on although VOIP is "0".
    QTest::newRow("VOIP valued 0") << true << SwitchList { { "VOIP", "0" } } << true
                                   << QList<int> { 7 } << QList<int> { 0, 1, 3 };
}

void TestFeatureSwitches::fetchResults()
{
    QFETCH(bool, success);
    QFETCH(SwitchList, list);
    QFETCH(bool, stored);
    QFETCH(QList<int>, on);
    QFETCH(QList<int>, off);

    // Attached before the fetch, so that a signal sent while the answer is handled is counted.
    QSignalSpy finished(EventManager::instance()->featureControl(),
                        &CFeatureControl::signal_GetFeatureFinished);
    fetch(success, list);
    QCOMPARE(finished.size(), stored ? 1 : 0);
    QCOMPARE(m_refreshes, stored ? 1 : 0);
    for (int number : on)
        QVERIFY2(EventManager::instance()->isFeatureEnabled(number),
                 qPrintable(QString::number(number)));
    for (int number : off)
        QVERIFY2(!EventManager::instance()->isFeatureEnabled(number),
                 qPrintable(QString::number(number)));
}

void TestFeatureSwitches::newClientPerFetch()
{
    fetch(false, {});
    fetch(false, {});
    QCOMPARE(m_clients.size() >= 2, true);
    // Counted from the end, because earlier tests leave their clients in the list. A deleted
    // client would give null here, so the check below also shows that both still live.
    ScriptedClient *a = m_clients.at(m_clients.size() - 2);
    ScriptedClient *b = m_clients.last();
    QVERIFY(a && b && a != b);
    QCOMPARE(a->parent(), EventManager::instance()->featureControl());
    QCOMPARE(b->parent(), EventManager::instance()->featureControl());
}

void TestFeatureSwitches::pluginQueries_data()
{
    QTest::addColumn<SwitchList>("list"); // empty: none stored
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("reply");

    // VOIP has an empty value on purpose: query 4599 for number 7 must still answer true.
    const SwitchList limits { { "MUC_FILE_SIZE", "50" }, { "PAN_SIZE", "200" }, { "VOIP", "" } };
    QTest::newRow("4599 before any list") << SwitchList() << 4599 << 7 << switchPayload(true);
    QTest::newRow("4599 stored") << limits << 4599 << 7 << switchPayload(true);
    QTest::newRow("4599 missing") << limits << 4599 << 0 << switchPayload(false);
    QTest::newRow("4650 1 by default") << SwitchList() << 4650 << 1 << switchPayload(QString("5"));
    QTest::newRow("4650 3 by default") << SwitchList() << 4650 << 3 << switchPayload(QString("20"));
    // A null QString is written as the length FFFFFFFF, unlike an empty one, so the byte
    // comparison tells the two apart.
    QTest::newRow("4650 other number") << SwitchList() << 4650 << 7 << switchPayload(QString());
    QTest::newRow("4650 1 stored") << limits << 4650 << 1 << switchPayload(QString("50"));
    QTest::newRow("4650 3 stored") << limits << 4650 << 3 << switchPayload(QString("200"));
}

void TestFeatureSwitches::pluginQueries()
{
    QFETCH(SwitchList, list);
    QFETCH(int, code);
    QFETCH(int, number);
    QFETCH(QByteArray, reply);

    // An empty list in the row means that nothing is stored, which leaves the context as init()
    // made it and brings out the defaults "5" and "20".
    if (!list.isEmpty())
        CFeatureControl::setFeatureSwitches(list);
    PluginManager::instance()->loadPlugin();
    StandinProbe *talkCore = StandinBed::probe("TalkCore");
    QVERIFY(talkCore);
    BaseEvent event(code, switchPayload(qint32(number)), PLUGIN_ID_MAIN, PLUGIN_ID_TALKCORE);
    QVERIFY(talkCore->sendAs(&event));
    // The reply comes back in the payload of the event that carried the request.
    QCOMPARE(event.payload, reply);
    PluginManager::instance()->unloadAll();
}

void TestFeatureSwitches::pluginStoresListAtOnce()
{
    PluginManager::instance()->loadPlugin();
    // Watches the signal that a stored fetch sends; a list from a plug-in must be stored without
    // it.
    QSignalSpy finished(EventManager::instance()->featureControl(),
                        &CFeatureControl::signal_GetFeatureFinished);
    const QByteArray payload = switchPayload(SwitchList { { "IAPP", "1" } });
    BaseEvent event(4600, payload, PLUGIN_ID_MAIN, PLUGIN_ID_TALKCORE);
    QVERIFY(StandinBed::probe("TalkCore")->sendAs(&event));
    // Stored and refreshed before the send returned, without the fetch signal.
    QCOMPARE(m_refreshes, 1);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(event.payload, payload);
    // IAPP alone turns on 6, and 7 goes off because the stored list lacks VOIP.
    QVERIFY(EventManager::instance()->isFeatureEnabled(6));
    QVERIFY(!EventManager::instance()->isFeatureEnabled(7));
    PluginManager::instance()->unloadAll();
}

TOVANE_TEST_MAIN(TestFeatureSwitches, QCoreApplication)
#include "tst_featureswitches.moc"
