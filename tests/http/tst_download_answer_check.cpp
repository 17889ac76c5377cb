// How much of the storage's answer a download takes, judged from its head
// alone: the file's end where the request or the answer states it, a cap where
// neither does, and a range of unknown total only where the request's size or
// hash can show the file whole.
#include "testmain.h"
#include "transfer/downloadanswercheck.h"

#include <QTest>

class TestDownloadAnswerCheck : public QObject
{
    Q_OBJECT

private slots:
    void bodyLimit_data();
    void bodyLimit();
};

void TestDownloadAnswerCheck::bodyLimit_data()
{
    QTest::addColumn<qint64>("offset"); // the bytes held, asked to be continued
    QTest::addColumn<qint64>("expectedSize"); // as the request gives it; -1 none
    QTest::addColumn<bool>("hashGiven");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<qint64>("contentLength"); // -1 none
    QTest::addColumn<qint64>("limit"); // -1: the answer is refused

    const qint64 cap = DownloadAnswerCheck::kUnsizedBodyBytes;
    QTest::newRow("a 200 with its length")
        << qint64(0) << qint64(-1) << false << 200 << QByteArray() << qint64(5000) << qint64(5000);
    QTest::newRow("a 200 without a length, the request's size")
        << qint64(0) << qint64(5000) << false << 200 << QByteArray() << qint64(-1) << qint64(5000);
    QTest::newRow("a 200 with neither")
        << qint64(0) << qint64(-1) << false << 200 << QByteArray() << qint64(-1) << cap;
    QTest::newRow("a 200 with neither, the hash given")
        << qint64(0) << qint64(-1) << true << 200 << QByteArray() << qint64(-1) << cap;
    QTest::newRow("a 206 to the end of a stated total")
        << qint64(600) << qint64(-1) << false << 206 << QByteArray("bytes 600-999/1000")
        << qint64(-1) << qint64(1000);
    QTest::newRow("a 206 of unknown total, the request's size")
        << qint64(600) << qint64(1000) << false << 206 << QByteArray("bytes 600-999/*")
        << qint64(-1) << qint64(1000);
    QTest::newRow("a 206 of unknown total, the hash given")
        << qint64(600) << qint64(-1) << true << 206 << QByteArray("bytes 600-609/*") << qint64(-1)
        << qint64(610);
    QTest::newRow("a 206 of unknown total, nothing given")
        << qint64(600) << qint64(-1) << false << 206 << QByteArray("bytes 600-609/*") << qint64(-1)
        << qint64(-1);
}

void TestDownloadAnswerCheck::bodyLimit()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, expectedSize);
    QFETCH(bool, hashGiven);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(qint64, contentLength);
    QFETCH(qint64, limit);

    DownloadAnswerCheck check(offset, expectedSize, hashGiven);
    const bool accepted = check.judge(status, contentRange, contentLength);
    QVERIFY2(accepted == (limit >= 0), qPrintable(check.error()));
    if (accepted)
        QCOMPARE(check.bodyLimit(), limit);
}

TOVANE_TEST_MAIN(TestDownloadAnswerCheck, QCoreApplication)
#include "tst_download_answer_check.moc"
