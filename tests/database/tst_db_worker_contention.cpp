#include "messages/dbmsgrecord.h"
#include "testmain.h"
#include "workercase.h"

#include <atomic>

// The message worker writes while the GUI thread keeps reading the file:
// every message lands and nobody is locked out.
class TestDbWorkerContention : public QObject
{
    Q_OBJECT

private slots:
    void writerAndGuiReader()
    {
        auto env = WorkerCase::open(MessageCase::caseDir());
        QVERIFY(env);
        DBMessageOperateThread *worker = DBMessageOperateThread::instance();
        std::atomic<bool> done { false };
        int reads = 0;
        const QStringList log = DBTestKit::LogCapture::capture([worker, &done, &reads] {
            for (int batch = 0; batch < 20; ++batch) {
                QList<DBMessageSave> records;
                for (int i = 0; i < 50; ++i) {
                    const QString id = QStringLiteral("%1-%2").arg(batch).arg(i);
                    records << MessageCase::message("busy", id, id);
                }
                worker->batchSaveMessage(records);
            }
            QMetaObject::invokeMethod(
                worker, [&done] { done = true; }, Qt::QueuedConnection);
            while (!done.load()) {
                QSqlQuery query(DBMsgRecord::getDB());
                if (query.exec("SELECT count(*) FROM sqlite_master") && query.next())
                    ++reads;
                QSqlQuery rows(DBMsgRecord::getDB());
                rows.exec("SELECT count(*) FROM msgrecord");
            }
        });
        for (const QString &line : log)
            QVERIFY2(!line.contains("database is locked"), qPrintable(line));
        QCOMPARE(MessageCase::query(MessageCase::messagePath(*env),
                                    "SELECT count(*) FROM msgrecord_busy"),
                 QStringList { "1000" });
        QVERIFY(reads > 0);
    }
};

TOVANE_TEST_MAIN(TestDbWorkerContention, QCoreApplication)
#include "tst_db_worker_contention.moc"
