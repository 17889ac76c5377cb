#include "baseevent.h"
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "plugindata.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "recordliveness.h"
#include "records/messages/messagedata.h"
#include "settings/usersettingdata.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QPixmap>
#include <QSize>

namespace {

// The fold streams the values from left to right, and their C++ types fix the byte layout, hence
// the explicit qint32 and qint64 at the callers. A string "FeedPanel" and qint32(4711) take 26
// bytes: 4 for the length, 18 of UTF-16 text and 4 for the number.
template<typename... Values> QByteArray hostPayload(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}

// Reads the first value of a reply and ignores what follows. The value starts out zeroed, so an
// empty payload yields 0 or an empty string instead of garbage.
template<typename T> T replyOf(const QByteArray &payload)
{
    T value {};
    QDataStream in(payload);
    in >> value;
    return value;
}

// Asks the main program as a plug-in does: synchronously, the reply in the payload.
BaseEvent *askHost(int code, const QByteArray &payload)
{
    auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_TALKCORE));
    // The reply is in the event once this returns, because the event is sent and not posted. The
    // event stays the caller's to delete.
    EventManager::instance()->dispatch(event);
    return event;
}

// Widens a pointer to the 64 bits that an address takes in a payload. The number passes no
// ownership by itself and can still be given to RecordLiveness after the record is gone.
qint64 heldAddress(const void *record)
{
    return qint64(quintptr(record));
}

// Every file below `root`, relative to it.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    return files;
}

} // namespace

class TestInboundHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void registryWithNothingRegistered();
    void registryWithARegisteredName();
    void subscribersOnlyToAnAsker();
    void forwardReachesOnlyTheChatPanel_data();
    void forwardReachesOnlyTheChatPanel();
    void readOnlyCodesKeepThePayload_data();
    void readOnlyCodesKeepThePayload();
    void readOnlyCodesFreeTheirMessage_data();
    void readOnlyCodesFreeTheirMessage();
    void emptyReply();
    void headPictureSaved();
    void headPictureHostileIds_data();
    void headPictureHostileIds();
    void headPictureWithoutPicture();

private:
    // The two optional pointers receive the addresses of the picture and the size handed over, so
    // that a caller can ask later whether they were freed.
    QByteArray saveHeadPicture(const QString &id, const QString &suffix, qint64 *picture = nullptr,
                               qint64 *size = nullptr);

    // Handed to CommonFun by address, so it is a member and not a local of initTestCase.
    AppContext m_context;
    QString m_root;
};

void TestInboundHost::initTestCase()
{
    CommonFun::setAppContext(&m_context);
    m_root = TestSupport::makeCaseDir(QStringLiteral("messages"));
    UserSettingData *settings = UserSettingData::instance();
    settings->strMsgFilePath = m_root;
    settings->strUserId = QStringLiteral("u1");
    settings->strUserDir = m_root + QStringLiteral("/u1");
    // The trailing slash matters: headPictureSaved appends the file name directly, giving
    // <root>/u1/designHeadImage/u7.png.
    settings->strDesignHeadImageDir = settings->strUserDir + QStringLiteral("/designHeadImage/");
    CommonFun::setUserSettings(settings);
}

void TestInboundHost::cleanup()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    StandinBed::reset();
}

// As shipped nothing registers a name: adding and removing answer false, and
// the subscriber query an empty list the asker frees.
void TestInboundHost::registryWithNothingRegistered()
{
    const QByteArray entry
        = hostPayload(QStringLiteral("FeedPanel"), qint32(4711), QStringLiteral("TalkPanel"));
    // The whole payload is compared, so the answer must have replaced the request: a single bool
    // and no rest of the entry.
    std::unique_ptr<BaseEvent> added(askHost(4405, entry));
    QCOMPARE(added->payload, hostPayload(false));
    std::unique_ptr<BaseEvent> removed(askHost(4406, entry));
    QCOMPARE(removed->payload, hostPayload(false));

    std::unique_ptr<BaseEvent> asked(
        askHost(4407, hostPayload(QStringLiteral("FeedPanel"), qint32(4711))));
    const qint64 address = replyOf<qint64>(asked->payload);
    QVERIFY(address != 0);
    // The same address comes back twice, in the payload and as the sole entry of the event's
    // values.
    QCOMPARE(asked->values, QList<qint64> { address });
    std::unique_ptr<QStringList> list(reinterpret_cast<QStringList *>(quintptr(address)));
    QVERIFY(list->isEmpty());
}

void TestInboundHost::registryWithARegisteredName()
{
    PLuginData::registerPlugin(QStringLiteral("DeskPanel"));
    // TalkPanel is added twice, and both times the answer is true, yet it counts once. Three adds
    // leave two subscribers, and removing FeedPanel below leaves the list with a single TalkPanel.
    for (const QString &subscriber : { QStringLiteral("TalkPanel"), QStringLiteral("FeedPanel"),
                                       QStringLiteral("TalkPanel") }) {
        std::unique_ptr<BaseEvent> added(
            askHost(4405, hostPayload(QStringLiteral("DeskPanel"), qint32(4904), subscriber)));
        QCOMPARE(added->payload, hostPayload(true));
    }
    std::unique_ptr<BaseEvent> removed(askHost(
        4406, hostPayload(QStringLiteral("DeskPanel"), qint32(4904), QStringLiteral("FeedPanel"))));
    QCOMPARE(removed->payload, hostPayload(true));
    // A name that differs in letter case is another, unregistered plug-in.
    std::unique_ptr<BaseEvent> refused(askHost(
        4405, hostPayload(QStringLiteral("deskpanel"), qint32(4904), QStringLiteral("FeedPanel"))));
    QCOMPARE(refused->payload, hostPayload(false));

    std::unique_ptr<BaseEvent> asked(
        askHost(4407, hostPayload(QStringLiteral("DeskPanel"), qint32(4904))));
    const qint64 address = replyOf<qint64>(asked->payload);
    QCOMPARE(asked->values, QList<qint64> { address });
    std::unique_ptr<QStringList> list(reinterpret_cast<QStringList *>(quintptr(address)));
    QCOMPARE(*list, QStringList { QStringLiteral("TalkPanel") });
}

// A posted query has nobody to read its answer: no list is made for it (the
// sanitizer's leak check would name one), and the payload stays.
void TestInboundHost::subscribersOnlyToAnAsker()
{
    const QByteArray query = hostPayload(QStringLiteral("FeedPanel"), qint32(1));
    // The event is posted, so the test neither keeps nor deletes it; the ones it sends
    // synchronously remain its own.
    EventManager::instance()->dispatch(new BaseEvent(4407, query, QLatin1String(PLUGIN_ID_MAIN),
                                                     QLatin1String(PLUGIN_ID_TALKCORE), {}, true,
                                                     true));
    QCoreApplication::sendPostedEvents();
}

void TestInboundHost::forwardReachesOnlyTheChatPanel_data()
{
    QTest::addColumn<bool>("async");
    QTest::newRow("sent") << false;
    QTest::newRow("posted") << true;
}

void TestInboundHost::forwardReachesOnlyTheChatPanel()
{
    QFETCH(bool, async);
    StandinBed::makePluginsDir(QTest::currentTestFunction(),
                               StandinBed::coreFiles() + QStringList { "TalkPanel.dll", "FeedPanel.dll" });
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    // FeedPanel is loaded as a counter-check: were the event handed to all loaded plug-ins, it
    // would show up among the receivers.
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("FeedPanel.dll"));
    BusRecorder recorder;
    recorder.watchPlugins();

    const QByteArray payload = hostPayload(QStringLiteral("g1@muc.test"), qint32(3), true);
    // The value 77 and the false flag differ on purpose from what is expected below: the forwarded
    // event has no values, its flag is true, and it is asynchronous even when the original was
    // sent.
    auto *event = new BaseEvent(4491, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_PEERPANEL), { 77 }, false, async);
    StandinProbe *peerPanel = StandinBed::probe(QStringLiteral("PeerPanel"));
    QVERIFY(peerPanel);
    // After postAs the event must not be touched again. After sendAs it is still the test's, which
    // checks that forwarding left the payload alone and then deletes it.
    if (async) {
        peerPanel->postAs(event);
    } else {
        peerPanel->sendAs(event);
        QCOMPARE(event->payload, payload);
        delete event;
    }
    // The forwarded event is posted in both rows, so it has to be waited for. Draining the queue
    // afterwards lets a second, unwanted delivery arrive before the receivers are compared.
    QVERIFY(recorder.waitForCount(1));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();

    QCOMPARE(recorder.receivers(), QStringList { QStringLiteral("TalkPanel") });
    const QJsonObject forwarded = recorder.events().first();
    QCOMPARE(forwarded.value("code").toInt(), 4491);
    QCOMPARE(forwarded.value("async").toBool(), true);
    QCOMPARE(forwarded.value("flag").toBool(), true);
    QCOMPARE(forwarded.value("source").toString(), QLatin1String(PLUGIN_ID_MAIN));
    QCOMPARE(forwarded.value("target").toString(), QLatin1String(PLUGIN_ID_TALKPANEL));
    QVERIFY(forwarded.value("values").toArray().isEmpty());
    QCOMPARE(forwarded.value("payload").toString(), QString::fromLatin1(payload.toHex()));
}

void TestInboundHost::readOnlyCodesKeepThePayload_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    const QString text = QStringLiteral("t");
    QTest::newRow("4187") << 4187 << hostPayload(qint32(5));
    QTest::newRow("4195") << 4195 << hostPayload(text, text, text, text, true);
    QTest::newRow("4196") << 4196 << hostPayload(true, text, text);
    // 1 << 40 does not fit in 32 bits, so this row carries a number that needs the full qint64.
    QTest::newRow("4262") << 4262 << hostPayload(qint64(1) << 40, false);
    QTest::newRow("4386") << 4386 << hostPayload(text, text, text, text);
    QTest::newRow("4387") << 4387 << hostPayload(text, text, text, text, text, text);
    QTest::newRow("4644") << 4644 << hostPayload(text);
    QTest::newRow("5109") << 5109 << hostPayload(text, text, text);
    QTest::newRow("5112") << 5112 << hostPayload(text, text, text, text);
    QTest::newRow("5115") << 5115 << hostPayload(text, text, text);
}

void TestInboundHost::readOnlyCodesKeepThePayload()
{
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    // A code without a handler would leave the payload unchanged too, and the comparison below
    // would then prove nothing.
    QVERIFY(EventManager::handlesMainEvent(code));
    std::unique_ptr<BaseEvent> event(askHost(code, payload));
    QCOMPARE(event->payload, payload);
}

void TestInboundHost::readOnlyCodesFreeTheirMessage_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("async");
    QTest::newRow("4193 sent") << 4193 << false;
    QTest::newRow("4193 posted") << 4193 << true;
    QTest::newRow("4345 sent") << 4345 << false;
    QTest::newRow("4345 posted") << 4345 << true;
}

void TestInboundHost::readOnlyCodesFreeTheirMessage()
{
    QFETCH(int, code);
    QFETCH(bool, async);
    if (!RecordLiveness::isAvailable())
        QSKIP("only the sanitizer's allocator tells a freed record");
    // The skip comes before this allocation, so nothing is left unfreed where the check cannot
    // run. The address is noted now because the pointer must not be followed after the dispatch.
    auto *message = new MessageData;
    const qint64 address = heldAddress(message);
    // 4193 has a string in front of the address, while 4345 consists of the address alone.
    const QByteArray payload
        = code == 4193 ? hostPayload(QStringLiteral("u2"), address) : hostPayload(address);
    auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_TALKCORE), {}, true, async);
    EventManager::instance()->dispatch(event);
    if (async) {
        QCoreApplication::sendPostedEvents();
    } else {
        QCOMPARE(event->payload, payload);
        delete event;
    }
    QVERIFY(!RecordLiveness::isLive(address));
}

void TestInboundHost::emptyReply()
{
    // The request itself is not empty, so an empty payload afterwards shows that the handler
    // replaced it.
    std::unique_ptr<BaseEvent> event(askHost(4183, hostPayload(QStringLiteral("x"))));
    QVERIFY(event->payload.isEmpty());
}

QByteArray TestInboundHost::saveHeadPicture(const QString &id, const QString &suffix,
                                            qint64 *picture, qint64 *size)
{
    // Picture and size are not deleted here, since the main program takes both over. 40 by 30
    // scaled with its proportions kept would be 16 by 12, so a saved 16 by 16 shows that the size
    // is applied exactly.
    QPixmap *pixmap = new QPixmap(40, 30);
    pixmap->fill(Qt::darkMagenta);
    auto *target = new QSize(16, 16);
    if (picture)
        *picture = heldAddress(pixmap);
    if (size)
        *size = heldAddress(target);
    std::unique_ptr<BaseEvent> event(
        askHost(4281,
                hostPayload(id, QStringLiteral("unused"), heldAddress(pixmap), heldAddress(target),
                            suffix)));
    return event->payload;
}

void TestInboundHost::headPictureSaved()
{
    qint64 picture = 0;
    qint64 size = 0;
    const QString path = replyOf<QString>(
        saveHeadPicture(QStringLiteral("u7@tovane.test"), QStringLiteral("png"), &picture, &size));
    QCOMPARE(path, UserSettingData::instance()->strDesignHeadImageDir + QStringLiteral("u7.png"));
    QCOMPARE(QImage(path).size(), QSize(16, 16));
    if (RecordLiveness::isAvailable()) {
        QVERIFY(!RecordLiveness::isLive(picture));
        QVERIFY(!RecordLiveness::isLive(size));
    }
}

void TestInboundHost::headPictureHostileIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("suffix");
    // Simply appended to the folder, this id would name x.png in the user's folder, one level up.
    QTest::newRow("parent folder") << QStringLiteral("../x") << QStringLiteral("png");
    QTest::newRow("sub folder") << QStringLiteral("a/b") << QStringLiteral("png");
    // 1 << 20 is 1048576 characters, far beyond the file name length that common file systems
    // accept.
    QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('k')) << QStringLiteral("png");
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("/../../b")
                         << QStringLiteral("png");
    QTest::newRow("suffix climbs") << QStringLiteral("u8") << QStringLiteral("/../../../y");
}

// Whatever the id, nothing is written outside the head-picture folder.
void TestInboundHost::headPictureHostileIds()
{
    QFETCH(QString, id);
    QFETCH(QString, suffix);
    // cleanPath removes the trailing slash, without which the folder could not equal what
    // absolutePath() returns.
    const QString headDir = QDir::cleanPath(UserSettingData::instance()->strDesignHeadImageDir);
    const QString sandbox = TestSupport::sandboxRoot();
    // Files from setup or earlier cases are already there, so the loop below judges just those
    // that this request added.
    const QStringList before = filesBelow(sandbox);
    const QString path = replyOf<QString>(saveHeadPicture(id, suffix));
    // An empty path means that nothing was saved, which is as acceptable as a file directly in the
    // folder.
    if (!path.isEmpty())
        QCOMPARE(QFileInfo(path).absolutePath(), headDir);
    for (const QString &file : filesBelow(sandbox)) {
        if (!before.contains(file))
            QVERIFY2(QFileInfo(sandbox + QLatin1Char('/') + file).absolutePath() == headDir,
                     qPrintable(file));
    }
}

// Without a picture nothing is saved; the size still goes, and a picture
// without a size is freed too.
void TestInboundHost::headPictureWithoutPicture()
{
    auto *size = new QSize(8, 8);
    std::unique_ptr<BaseEvent> event(
        askHost(4281,
                hostPayload(QStringLiteral("u9"), QString(), qint64(0), heldAddress(size),
                            QStringLiteral("png"))));
    QCOMPARE(replyOf<QString>(event->payload), QString());
    auto *picture = new QPixmap(4, 4);
    // The reverse of the first request: now the picture is given and the size address is 0.
    std::unique_ptr<BaseEvent> second(
        askHost(4281,
                hostPayload(QStringLiteral("u9"), QString(), heldAddress(picture), qint64(0),
                            QStringLiteral("png"))));
    QCOMPARE(replyOf<QString>(second->payload), QString());
    QVERIFY(!QFileInfo::exists(UserSettingData::instance()->strDesignHeadImageDir
                               + QStringLiteral("u9.png")));
    if (RecordLiveness::isAvailable()) {
        QVERIFY(!RecordLiveness::isLive(heldAddress(size)));
        QVERIFY(!RecordLiveness::isLive(heldAddress(picture)));
    }
}

// QPixmap needs a GUI application object, so a plain QCoreApplication would not do here.
TOVANE_TEST_MAIN(TestInboundHost, QApplication)
#include "tst_inbound_host.moc"
