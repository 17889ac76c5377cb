// The record files that keep failed uploads and clicks across runs: a process
// that dies while writing one leaves the last complete content, never a torn
// file that loses every record.
#include "monitor/xmlrecordfile.h"

#include "testmain.h"

#include <QDomDocument>
#include <QFile>

#include <sys/resource.h>

namespace {

QDomDocument records(int count)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("items"));
    document.appendChild(root);
    for (int i = 0; i < count; ++i) {
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("sign"), QString::number(i));
        item.appendChild(document.createTextNode(QString(160, QLatin1Char('x'))));
        root.appendChild(item);
    }
    return document;
}

const int kOldCount = 10;
const int kNewCount = 5000; // close to 1 MB written

} // namespace

// Writes the old records, then the new ones with the process's file-size limit
// at `limit` bytes (0: none): a write past the limit kills the process with
// SIGXFSZ in the middle of it.
TOVANE_CHILD_CASE(writeUnderSizeLimit)
{
    const QString path = args.value(0);
    const rlim_t limit = args.value(1).toULongLong();
    if (!XmlRecordFile::write(path, records(kOldCount)))
        return 10;
    const rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
    if (limit > 0) {
        const rlimit fileSize { limit, limit };
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            return 11;
    }
    return XmlRecordFile::write(path, records(kNewCount)) ? 0 : 12;
}

class TestXmlRecordFile : public QObject
{
    Q_OBJECT

private slots:
    void processDiesMidWrite_data();
    void processDiesMidWrite();
    void unwritableFolderLeavesNoFile();
};

void TestXmlRecordFile::processDiesMidWrite_data()
{
    QTest::addColumn<qulonglong>("limit");
    QTest::addColumn<bool>("killed");
    QTest::addColumn<int>("items");

    QTest::newRow("killed mid-write keeps the old file") << qulonglong(64 * 1024) << true
                                                         << kOldCount;
    QTest::newRow("complete write gives the new file") << qulonglong(0) << false << kNewCount;
}

void TestXmlRecordFile::processDiesMidWrite()
{
    QFETCH(qulonglong, limit);
    QFETCH(bool, killed);
    QFETCH(int, items);

    const QString dir = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentDataTag()));
    const QString path = dir + QStringLiteral("/failedupload.xml");
    const TestSupport::ChildResult result = TestSupport::runChild(
        QStringLiteral("writeUnderSizeLimit"), { path, QString::number(limit) });
    QCOMPARE(result.crashed, killed);
    if (!killed)
        QCOMPARE(result.exitCode, 0);

    QDomDocument document;
    QVERIFY2(XmlRecordFile::read(path, &document), "the file is torn");
    QCOMPARE(XmlRecordFile::countChildren(document.documentElement(), QStringLiteral("item")),
             items);
}

void TestXmlRecordFile::unwritableFolderLeavesNoFile()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("missing"));
    const QString path = dir + QStringLiteral("/no/such/folder/failedupload.xml");
    QVERIFY(!XmlRecordFile::write(path, records(1)));
    QVERIFY(!QFile::exists(path));
}

TOVANE_TEST_MAIN(TestXmlRecordFile, QCoreApplication)
#include "tst_xml_record_file.moc"
