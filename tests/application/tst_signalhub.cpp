/*
 * Checks the hub through which the program's windows hear of changes: a single MainSignalSender
 * whose signals are connected to by their text form. Signals are raised in two ways here, by
 * calling the hub's emit functions directly and by dispatching an event to the main program, whose
 * handler unpacks the payload and emits. Objects sent by address are checked for ownership too:
 * the contact map and the request list are freed by the handler, the picture stays with the
 * sender. The hub is shared by the tests and outlives them, so connections must end with the test,
 * through a local receiver, a local spy or an explicit disconnect.
 */
#include "baseevent.h"
#include "eventmanager.h"
#include "mainsignalsender.h"
#include "pluginids.h"
#include "testmain.h"

#include <QDataStream>

#include <QSignalSpy>
#include <QThread>

namespace {

// Receives any signal of the hub by name, and the contact map on its thread.
class Window : public QObject
{
    Q_OBJECT

public:
    QMap<QString, FriendData> friends;
    // Null until slot_friendInfo() has run, so it serves both as the "arrived" mark and as the
    // name of the thread it ran on.
    QAtomicPointer<QThread> friendsOn;

public slots:
    // Qt lets a slot take fewer arguments than the signal, so this one without parameters fits any
    // signature in the table.
    void anything() { }
    void slot_friendInfo(const QMap<QString, FriendData> &map)
    {
        // The map is stored before the pointer is released. A thread that sees the pointer through
        // loadAcquire() therefore also sees the finished map; the other order would let it read a
        // half-written one.
        friends = map;
        friendsOn.storeRelease(QThread::currentThread());
    }
};

} // namespace

class TestSignalHub : public QObject
{
    Q_OBJECT

private slots:
    void signaturesResolveByName_data();
    void signaturesResolveByName();
    void friendHead_data();
    void friendHead();
    void loginState();
    void disconnectOrder();
    void oneInstance();
    void friendInfoCrossesThreads();
    void inboundEventsEmit_data();
    void inboundEventsEmit();
    void friendInfoEventFreesTheMap();
    void requestListEventFreesTheList();
    void photoEventKeepsThePicture();
};

// A signal added to or moved within the hub needs the same change here, since both its text and
// its position are checked.
void TestSignalHub::signaturesResolveByName_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("order");
    // As windows write them, in declaration order.
    const char *const signatures[] = {
        "signal_appInfoChange(QString,int)",
        "signal_updateRootTip()",
        "signal_isConnected(bool)",
        "signal_login()",
        "signal_logout()",
        "signal_notifyMissingCallCount(int)",
        "signal_password_error()",
        "signal_application_reopen()",
        "signal_noHide()",
        "signal_myProfileReceived()",
        "signal_setphoto(const QPixmap &)",
        "signal_opendlgofjid(QString)",
        "signal_initmsg()",
        "signal_loggerChanged(QString)",
        "signal_disConnectNet(bool)",
        "signal_disConnectNetForSys()",
        "signal_changeSocketError()",
        "signal_LoginTip(QString)",
        "signal_delFriend(QString)",
        "signal_friendInfo(const QMap<QString, FriendData> &)",
        "signal_reqlist(const QList<RequestData> &)",
        "signal_disHandleReqlist(const QList<RequestData>&)",
        "signal_StrToBlock(QString)",
        "signal_UpdateFrdHead(QString,QString)",
        "signal_UpdateFrdLabelHead(QString,QString)",
        "signal_clearMsgBox()",
        "signal_skinChange(const SysUIData &)",
        "signal_receiveNewVersion()",
        "signal_notifyRegisterState(int)",
        "signal_notifyRegisterUserIDAvailable(bool)",
        "signal_notifyDownloadServiceIconResult(QString,QString)",
        "signal_favoriteFileDownloadFinished(QString,bool,QString)",
        "signal_favoriteFileDownloadProgress(QString,qint64,qint64)",
        "signal_forceLogoutByMobile(QString)",
        "signal_notifyDownloadAppIconResult(QString,QString)",
        "signal_accountHasLocked()",
        "signal_showFestivalIcon(QString,QString,QString)",
        "signal_defineEmoLoadedFinish()",
    };
    int order = 0;
    // Rows are numbered from 0 as they stand: signal_appInfoChange gets 0, signal_updateRootTip 1
    // and signal_defineEmoLoadedFinish 37.
    for (const char *signature : signatures)
        QTest::newRow(signature) << QByteArray(signature) << order++;
}

void TestSignalHub::signaturesResolveByName()
{
    QFETCH(QByteArray, signature);
    QFETCH(int, order);
    const QMetaObject *meta = MainSignalSender::instance()->metaObject();
    // Subtracting the offset leaves out the methods inherited from QObject. The 38 equals the
    // number of rows, so the hub can have no further signal, slot or invokable method without this
    // failing.
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 38);
    // Normalizing drops spaces, const and the reference sign, so "signal_setphoto(const QPixmap
    // &)" is looked up as "signal_setphoto(QPixmap)". A result of -1 means that no such signal
    // exists.
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature.constData()));
    QVERIFY(index >= 0);
    QCOMPARE(index - meta->methodOffset(), order);

    Window window;
    // The "2" is what Qt's SIGNAL() macro puts before a signature; it is added by hand because the
    // text is known only at run time.
    QVERIFY(QObject::connect(MainSignalSender::instance(), ("2" + signature).constData(), &window,
                             SLOT(anything())));
}

// The folder directly above the file decides, compared with case. In "/data/HeadLabelImg/x/u1.png"
// that folder is "x", so the plain head signal is expected although HeadLabelImg occurs higher up.
void TestSignalHub::friendHead_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("label");
    QTest::newRow("its own name in HeadLabelImg") << "/data/u/HeadLabelImg/u1.png" << true;
    QTest::newRow("lower-case folder") << "/data/u/headlabelimg/u1.png" << false;
    QTest::newRow("another folder") << "/data/u/HeadImg/u1.png" << false;
    QTest::newRow("only in the file name") << "/data/u/HeadLabelImg.png" << false;
    QTest::newRow("deeper folder") << "/data/HeadLabelImg/x/u1.png" << false;
}

// Both signals are watched, so that a path which raised the two of them, or the wrong one, fails.
void TestSignalHub::friendHead()
{
    QFETCH(QString, path);
    QFETCH(bool, label);
    MainSignalSender *hub = MainSignalSender::instance();
    QSignalSpy head(hub, &MainSignalSender::signal_UpdateFrdHead);
    QSignalSpy labelHead(hub, &MainSignalSender::signal_UpdateFrdLabelHead);
    hub->emitFriendHead("u1", path);
    QSignalSpy &emitted = label ? labelHead : head;
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted.first(), QVariantList({ "u1", path }));
    QCOMPARE((label ? head : labelHead).size(), 0);
}

// The spies keep counting, so the second half checks that logging out adds one logout and leaves
// the login count at 1.
void TestSignalHub::loginState()
{
    MainSignalSender *hub = MainSignalSender::instance();
    QSignalSpy in(hub, &MainSignalSender::signal_login);
    QSignalSpy out(hub, &MainSignalSender::signal_logout);
    hub->emitLoginState(true);
    QCOMPARE(in.size(), 1);
    QCOMPARE(out.size(), 0);
    hub->emitLoginState(false);
    QCOMPARE(in.size(), 1);
    QCOMPARE(out.size(), 1);
}

// Each emitDisconnect() call must raise both signals, the one with the value first, whether the
// value is true or false. Two calls therefore give four entries.
void TestSignalHub::disconnectOrder()
{
    MainSignalSender *hub = MainSignalSender::instance();
    QStringList order;
    auto a = connect(hub, &MainSignalSender::signal_disConnectNet,
                     [&](bool value) { order << QString("net %1").arg(value); });
    auto b = connect(hub, &MainSignalSender::signal_disConnectNetForSys, [&] { order << "sys"; });
    hub->emitDisconnect(true);
    hub->emitDisconnect(false);
    // The lambdas refer to the local list and have no receiver object of their own, so the
    // connections would last as long as the hub. Left in place, a later emit would write to a list
    // that is gone.
    disconnect(a);
    disconnect(b);
    QCOMPARE(order, QStringList({ "net 1", "sys", "net 0", "sys" }));
}

void TestSignalHub::oneInstance()
{
    QCOMPARE(MainSignalSender::instance(), MainSignalSender::instance());
    // Without a parent, no other QObject deletes the hub as its child.
    QVERIFY(!MainSignalSender::instance()->parent());
}

void TestSignalHub::friendInfoCrossesThreads()
{
    QThread thread;
    // Declared after the thread and therefore destroyed before it. It has no parent, which
    // moveToThread() requires.
    Window window;
    window.moveToThread(&thread);
    thread.start();
    // A queued call copies its arguments through Qt's meta-type system, so the connection succeeds
    // only if the map type is known there under this name.
    QVERIFY(connect(
        MainSignalSender::instance(), SIGNAL(signal_friendInfo(const QMap<QString, FriendData> &)),
        &window, SLOT(slot_friendInfo(const QMap<QString, FriendData> &)), Qt::QueuedConnection));
    QMap<QString, FriendData> map;
    FriendData first(QStringLiteral("a@x"));
    first.groupName = QStringLiteral("team");
    map.insert(first.jid, first);
    map.insert(QStringLiteral("b@x"), FriendData(QStringLiteral("b@x")));
    MainSignalSender::instance()->emitFriendInfo(map);
    // Waits for the slot on the other thread. The acquiring load pairs with the slot's release,
    // which makes reading the window's map below well defined.
    QTRY_VERIFY(window.friendsOn.loadAcquire());
    QCOMPARE(window.friendsOn.loadAcquire(), &thread);
    QCOMPARE(window.friends.keys(), map.keys());
    QCOMPARE(window.friends.value("a@x").groupName, QString("team"));
    // The thread must have ended before the window and the QThread are destroyed on leaving the
    // function; destroying a running QThread aborts the program.
    thread.quit();
    QVERIFY(thread.wait());
}

// Streams the values in the order given, with no separators. The type of each argument fixes its
// size, 8 bytes for a qint64 and 4 for a qint32, so callers spell the types out to match what the
// handler reads.
template<typename... Values> QByteArray hubPayload(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}

// A plug-in's event to the main program becomes the hub's signal, with the
// payload's values as its arguments.
void TestSignalHub::inboundEventsEmit_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("arguments");
    const QString id = QStringLiteral("u1@example.test");
    QTest::newRow("4101") << 4101 << hubPayload(id) << QByteArray(SIGNAL(signal_delFriend(QString)))
                          << QVariantList { id };
    QTest::newRow("4107") << 4107 << hubPayload(id, QStringLiteral("/h/a.png"))
                          << QByteArray(SIGNAL(signal_UpdateFrdHead(QString, QString)))
                          << QVariantList { id, QStringLiteral("/h/a.png") };
    QTest::newRow("4121") << 4121 << QByteArray() << QByteArray(SIGNAL(signal_myProfileReceived())) << QVariantList {};
    QTest::newRow("4134") << 4134 << hubPayload(true)
                          << QByteArray(SIGNAL(signal_isConnected(bool))) << QVariantList { true };
    // This code has no payload; the false comes from the code itself.
    QTest::newRow("4194") << 4194 << QByteArray() << QByteArray(SIGNAL(signal_isConnected(bool))) << QVariantList { false };
    // The event carries a text, but the signal takes no arguments, so the text must not show up in
    // them.
    QTest::newRow("4212") << 4212 << hubPayload(QString()) << QByteArray(SIGNAL(signal_login()))
                          << QVariantList {};
    // One 4215 event raises two signals while a row watches one, so the second signal has its own
    // row below.
    QTest::newRow("4215") << 4215 << hubPayload(true)
                          << QByteArray(SIGNAL(signal_disConnectNet(bool)))
                          << QVariantList { true };
    QTest::newRow("4215 then") << 4215 << hubPayload(false)
                               << QByteArray(SIGNAL(signal_disConnectNetForSys()))
                               << QVariantList {};
    QTest::newRow("4219") << 4219 << hubPayload(QStringLiteral("pc-2"))
                          << QByteArray(SIGNAL(signal_loggerChanged(QString)))
                          << QVariantList { QStringLiteral("pc-2") };
    QTest::newRow("4379") << 4379 << QByteArray() << QByteArray(SIGNAL(signal_logout())) << QVariantList {};
    // The number is 2^53 + 1, which a double cannot hold; it would come back as 9007199254740992
    // if the text were turned into one on the way.
    QTest::newRow("4624")
        << 4624 << hubPayload(QStringLiteral("9007199254740993"), QStringLiteral("/h/s.png"))
        << QByteArray(SIGNAL(signal_notifyDownloadServiceIconResult(QString, QString)))
        << QVariantList { QStringLiteral("9007199254740993"), QStringLiteral("/h/s.png") };
    // 5000000000 does not fit in 32 bits, so a value cut to an int would be noticed; -1 checks
    // that the sign survives.
    QTest::newRow("4718") << 4718
                          << hubPayload(QStringLiteral("f-1"), qint64(5000000000), qint64(-1))
                          << QByteArray(SIGNAL(
                                 signal_favoriteFileDownloadProgress(QString, qint64, qint64)))
                          << QVariantList { QStringLiteral("f-1"), qint64(5000000000), qint64(-1) };
    QTest::newRow("4719") << 4719 << hubPayload(QStringLiteral("f-1"), true, QStringLiteral("E2"))
                          << QByteArray(SIGNAL(
                                 signal_favoriteFileDownloadFinished(QString, bool, QString)))
                          << QVariantList { QStringLiteral("f-1"), true, QStringLiteral("E2") };
    QTest::newRow("4408") << 4408 << hubPayload(id)
                          << QByteArray(SIGNAL(signal_StrToBlock(QString))) << QVariantList { id };
    // An address of 0 carries no object: the event still counts as handled, but nothing may be
    // emitted, so the arguments stay empty.
    QTest::newRow("4105 zero address")
        << 4105 << hubPayload(qint64(0))
        << QByteArray(SIGNAL(signal_friendInfo(QMap<QString, FriendData>))) << QVariantList();
    QTest::newRow("4171") << 4171 << hubPayload(QStringLiteral("app"), qint32(-3))
                          << QByteArray(SIGNAL(signal_appInfoChange(QString, int)))
                          << QVariantList { QStringLiteral("app"), -3 };
    QTest::newRow("4175") << 4175 << hubPayload(QStringLiteral("tip"))
                          << QByteArray(SIGNAL(signal_LoginTip(QString)))
                          << QVariantList { QStringLiteral("tip") };
    QTest::newRow("4559") << 4559 << hubPayload(qint32(7))
                          << QByteArray(SIGNAL(signal_notifyMissingCallCount(int)))
                          << QVariantList { 7 };
    // The payload says 7, yet the signal must carry 0: for this code the number is not passed on.
    QTest::newRow("4560") << 4560 << hubPayload(qint32(7))
                          << QByteArray(SIGNAL(signal_notifyMissingCallCount(int)))
                          << QVariantList { 0 };
    QTest::newRow("4565") << 4565 << hubPayload(true)
                          << QByteArray(SIGNAL(signal_notifyRegisterUserIDAvailable(bool)))
                          << QVariantList { true };
    QTest::newRow("4400 zero address")
        << 4400 << hubPayload(qint64(0)) << QByteArray(SIGNAL(signal_reqlist(QList<RequestData>)))
        << QVariantList();
    QTest::newRow("4280 zero address")
        << 4280 << hubPayload(qint64(0)) << QByteArray(SIGNAL(signal_setphoto(QPixmap)))
        << QVariantList();
}

void TestSignalHub::inboundEventsEmit()
{
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, arguments);
    QSignalSpy spy(MainSignalSender::instance(), signal.constData());
    BaseEvent event(code, payload, QLatin1String(PLUGIN_ID_MAIN), QLatin1String(PLUGIN_ID_TALKCORE));
    // Dispatching returns true when the main program handled the event, which must hold for the
    // rows with a zero address as well.
    QVERIFY(EventManager::instance()->dispatch(&event));
    const bool emitsNothing = code == 4105 || code == 4400 || code == 4280;
    QCOMPARE(spy.count(), emitsNothing ? 0 : 1);
    if (!emitsNothing)
        QCOMPARE(spy.first(), arguments);
}

// The contact map arrives by address; the hub's receivers get a copy and the
// handler frees the sender's map (the sanitizers check).
void TestSignalHub::friendInfoEventFreesTheMap()
{
    Window window;
    // Sender and receiver share a thread, so the slot runs inside dispatch() and copies the map
    // before the handler frees it.
    QObject::connect(MainSignalSender::instance(), &MainSignalSender::signal_friendInfo, &window,
                     &Window::slot_friendInfo);
    // Allocated here and given away with the event; deleting it here as well would free it twice.
    auto *friends = new QMap<QString, FriendData> { { QStringLiteral("u2"), FriendData(QStringLiteral("u2")) } };
    BaseEvent event(4105, hubPayload(qint64(quintptr(friends))), QLatin1String(PLUGIN_ID_MAIN),
                    QLatin1String(PLUGIN_ID_TALKCORE));
    EventManager::instance()->dispatch(&event);
    QCOMPARE(window.friends.keys(), QStringList { QStringLiteral("u2") });
}

// The request list arrives by address: the receivers get a copy, the list goes.
void TestSignalHub::requestListEventFreesTheList()
{
    // The spy stores arguments as QVariants, which needs the list type registered before the
    // signal is emitted.
    qRegisterMetaType<QList<RequestData>>();
    QSignalSpy spy(MainSignalSender::instance(), &MainSignalSender::signal_reqlist);
    RequestData request;
    request.setText2(QStringLiteral("r-1"));
    // Ownership passes to the handler with the address, so there is no delete in this function.
    auto *requests = new QList<RequestData> { request };
    BaseEvent event(4400, hubPayload(qint64(quintptr(requests))), QLatin1String(PLUGIN_ID_MAIN),
                    QLatin1String(PLUGIN_ID_PEERCORE));
    EventManager::instance()->dispatch(&event);
    QCOMPARE(spy.count(), 1);
    const auto received = spy.first().first().value<QList<RequestData>>();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().text2(), QStringLiteral("r-1"));
}

// The picture is shown, and stays the sender's: freeing it here afterwards is
// the only free (the sanitizers would report a second).
void TestSignalHub::photoEventKeepsThePicture()
{
    QSignalSpy spy(MainSignalSender::instance(), &MainSignalSender::signal_setphoto);
    // Width and height differ, so a picture of the wrong shape or an empty one is noticed.
    auto *picture = new QPixmap(12, 9);
    picture->fill(Qt::red);
    BaseEvent event(4280, hubPayload(qint64(quintptr(picture))), QLatin1String(PLUGIN_ID_MAIN),
                    QLatin1String(PLUGIN_ID_PEERCORE));
    EventManager::instance()->dispatch(&event);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<QPixmap>().size(), QSize(12, 9));
    delete picture;
}

// QPixmap needs a QGuiApplication, so a plain QCoreApplication would not do for these tests.
TOVANE_TEST_MAIN(TestSignalHub, QGuiApplication)
#include "tst_signalhub.moc"
