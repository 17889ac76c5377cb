/*
 * Checks that QCefQuery keeps its contents when copied, assigned and sent between threads, and
 * that QCefEvent stores its name and arguments as a QObject's name and dynamic properties. The
 * three tests are independent and build their own objects. The threaded one moves a sender to a
 * second thread and lets a receiver in the test's thread record what arrives, so the test has to
 * run its event loop until the record changes.
 */
#include "qcefview/qcefevent.h"
#include "qcefview/qcefquery.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QThread>

namespace {

// Sends a query from its own thread, as the engine's reports cross threads.
class QuerySender : public QObject
{
    Q_OBJECT

signals:
    void sent(QCefQuery query);
};

// Stays in the thread that creates it, so a queued call runs take there; until then received has
// the default id -1.
class QueryReceiver : public QObject
{
    Q_OBJECT

public:
    QCefQuery received;
    Qt::HANDLE thread = nullptr;

public slots:
    void take(const QCefQuery &query)
    {
        received = query;
        thread = QThread::currentThreadId();
    }
};

} // namespace

// The exported query and event values.
class TestQCefQueryEvent : public QObject
{
    Q_OBJECT

private slots:
    void queryDefaultsAndCopies();
    void queryCrossesAQueuedConnection();
    void eventNameAndPropertyOrder();
};

void TestQCefQueryEvent::queryDefaultsAndCopies()
{
    const QCefQuery empty;
    QCOMPARE(empty.id(), qint64(-1));
    QVERIFY(empty.reqeust().isEmpty());
    QVERIFY(empty.response().isEmpty());
    QCOMPARE(empty.result(), false);
    QCOMPARE(empty.error(), 0);

    const QCefQuery query(QStringLiteral("request"), 42);
    QCOMPARE(query.id(), qint64(42));
    QCOMPARE(query.reqeust(), QStringLiteral("request"));
    QCOMPARE(query.result(), false);
    // A const query can be answered. The copies below are made afterwards, so the answer has to
    // travel with the id and request.
    query.setResponseResult(false, QStringLiteral("failed"), 7);
    QCefQuery copy(query);
    QCefQuery assigned;
    assigned = query;
    for (const QCefQuery &same : { copy, assigned }) {
        QCOMPARE(same.id(), qint64(42));
        QCOMPARE(same.reqeust(), QStringLiteral("request"));
        QCOMPARE(same.response(), QStringLiteral("failed"));
        QCOMPARE(same.result(), false);
        QCOMPARE(same.error(), 7);
    }
    QCOMPARE(QMetaType::type("QCefQuery"), qMetaTypeId<QCefQuery>());
}

void TestQCefQueryEvent::queryCrossesAQueuedConnection()
{
    QThread thread;
    QuerySender sender;
    sender.moveToThread(&thread);
    QueryReceiver receiver;
    connect(&sender, &QuerySender::sent, &receiver, &QueryReceiver::take, Qt::QueuedConnection);
    thread.start();
    const QCefQuery query(QStringLiteral("across"), 9);
    query.setResponseResult(true, QStringLiteral("answer"), 0);
    // The sender is the context object, so the lambda runs in the sender's thread, on its own copy
    // of query.
    QMetaObject::invokeMethod(&sender, [&sender, query] { emit sender.sent(query); });
    QTRY_COMPARE(receiver.received.id(), qint64(9));
    QCOMPARE(receiver.thread, QThread::currentThreadId());
    QCOMPARE(receiver.received.reqeust(), QStringLiteral("across"));
    QCOMPARE(receiver.received.response(), QStringLiteral("answer"));
    QCOMPARE(receiver.received.result(), true);
    // The thread has to be finished before the locals go: sender still belongs to it, and
    // destroying a running QThread aborts the program.
    thread.quit();
    thread.wait();
}

void TestQCefQueryEvent::eventNameAndPropertyOrder()
{
    QCefEvent unnamed;
    QVERIFY(unnamed.objectName().isEmpty());
    QVERIFY(unnamed.dynamicPropertyNames().isEmpty());
    QVERIFY(!unnamed.parent());

    QCefEvent event("CommonJsEvent");
    QCOMPARE(event.objectName(), QStringLiteral("CommonJsEvent"));
    event.setStringProperty("jsContents", QStringLiteral("run()"));
    event.setIntProperty("value", 1);
    event.setBoolProperty("flag", true);
    // Setting "value" again replaces the int with a double but keeps its place, second in the list
    // below.
    event.setDoubleProperty("value", 2.5);
    // A null QString still makes a valid QVariant, so the property is added; only an invalid one
    // would remove it.
    event.setStringProperty("name", QString());
    QCOMPARE(event.dynamicPropertyNames(),
             (QList<QByteArray> { "jsContents", "value", "flag", "name" }));
    QCOMPARE(event.property("value").userType(), int(QMetaType::Double));
    QCOMPARE(event.property("value").toDouble(), 2.5);
    QCOMPARE(event.property("jsContents").toString(), QStringLiteral("run()"));
    QCOMPARE(event.objectName(), QStringLiteral("CommonJsEvent"));
    event.setEventName("名字");
    QCOMPARE(event.objectName(), QStringLiteral("名字"));
    QCOMPARE(QString::fromLatin1(event.metaObject()->className()), QStringLiteral("QCefEvent"));
    QVERIFY(qobject_cast<QCefEvent *>(static_cast<QObject *>(&event)));
}

TOVANE_TEST_MAIN(TestQCefQueryEvent, QCoreApplication)

#include "tst_qcef_query_event.moc"
