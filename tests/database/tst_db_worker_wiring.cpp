#include "dbtestkit.h"
#include "testmain.h"
#include "workers/dbworkeroperations.h"

#include <QMetaMethod>
#include <QPointer>

#include <memory>

namespace {

// The number of operations and result signals of each worker.
const QMap<QString, QPair<int, int>> kCounts {
    { "BasicInfoDBOperateThread", { 124, 9 } },
    { "DBMessageOperateThread", { 29, 2 } },
    { "SessionDBOperateThread", { 19, 0 } },
    { "DuuDBOperateThread", { 12, 0 } },
    { "AgentDBOperateThread", { 21, 0 } },
};

QByteArray signature(const char *member, const char *types)
{
    QList<QByteArray> normalized;
    for (const QByteArray &type : QByteArray(types).split('|'))
        if (!type.isEmpty())
            normalized << QMetaObject::normalizedType(type.constData());
    return QMetaObject::normalizedSignature(
        (QByteArray(member) + '(' + normalized.join(',') + ')').constData());
}

} // namespace

// Every operation of the table: the method, its request signal and its slot
// with the table's parameters, the signal connected to the slot once, every
// parameter type known to the meta-type system by its name.
class TestDbWorkerWiring : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QMap<QString, DBOperateThreadBase *> m_workers;

private slots:
    void initTestCase()
    {
        checkDBWorkerMethods();
        m_env = std::make_unique<DBTestKit::Environment>();
        for (const QString &name : kCounts.keys())
            m_workers.insert(name, makeDBWorker(qPrintable(name)));
    }

    void cleanupTestCase()
    {
        qDeleteAll(m_workers);
        m_env.reset();
    }

    void operation_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(sizeof(kDBWorkerOperations) / sizeof(kDBWorkerOperations[0])); ++i)
            QTest::newRow(qPrintable(QString::fromLatin1(kDBWorkerOperations[i].worker)
                                     + "::" + kDBWorkerOperations[i].signal))
                << i;
    }

    void operation()
    {
        QFETCH(int, index);
        const DBWorkerOperation &operation = kDBWorkerOperations[index];
        DBOperateThreadBase *worker = m_workers.value(operation.worker);
        QVERIFY(worker);
        const QMetaObject *meta = worker->metaObject();
        QCOMPARE(meta->className(), operation.worker);
        const int signalIndex
            = meta->indexOfSignal(signature(operation.signal, operation.types).constData());
        QVERIFY2(signalIndex >= 0, signature(operation.signal, operation.types).constData());
        // A signal with defaults is also known by its shorter forms; the table
        // gives the full one.
        for (const QByteArray &type : QByteArray(operation.types).split('|')) {
            if (type.isEmpty())
                continue;
            const QByteArray name = QMetaObject::normalizedType(type.constData());
            QVERIFY2(QMetaType::type(name.constData()) != QMetaType::UnknownType, name.constData());
        }
        if (!operation.slot)
            return;
        const int slotIndex
            = meta->indexOfSlot(signature(operation.slot, operation.types).constData());
        QVERIFY2(slotIndex >= 0, signature(operation.slot, operation.types).constData());
        QCOMPARE(meta->method(slotIndex).access(), QMetaMethod::Public);
        // Connected once: the first disconnection succeeds, a second finds none.
        QVERIFY(operation.disconnect(worker));
        QVERIFY(!operation.disconnect(worker));
    }

    void counts()
    {
        QMap<QString, QPair<int, int>> counted;
        for (const DBWorkerOperation &operation : kDBWorkerOperations) {
            QPair<int, int> &count = counted[operation.worker];
            (operation.slot ? count.first : count.second) += 1;
        }
        QCOMPARE(counted, kCounts);
    }
};

TOVANE_TEST_MAIN(TestDbWorkerWiring, QCoreApplication)
#include "tst_db_worker_wiring.moc"
