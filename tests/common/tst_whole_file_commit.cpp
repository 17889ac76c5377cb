#include "core/wholefilecommit.h"
#include "filesizelimit.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

// Replaces the file named first with the given number of bytes while files may
// grow no further than the given limit (a disk that fills meanwhile), by the
// way named last: "commit" writes into a save file of its own and commits it
// through commitWholeFile, "write" hands the bytes to writeWholeFile. Prints
// "committed=" and the file's size afterwards.
TOVANE_CHILD_CASE(replaceUnderAFileSizeLimit)
{
    const QString path = args.value(0);
    const rlim_t limit = args.value(1).toULongLong();
    const QByteArray bytes(args.value(2).toInt(), 'x');
    const bool throughCommit = args.value(3) == QLatin1String("commit");
    QSaveFile file(path);
    if (throughCommit && !file.open(QIODevice::WriteOnly))
        return 10;
    bool committed = false;
    {
        const FileSizeLimit limited(limit);
        if (!limited.isSet())
            return 11;
        if (throughCommit) {
            file.write(bytes);
            committed = commitWholeFile(file);
        } else {
            committed = writeWholeFile(path, bytes);
        }
    }
    QTextStream(stdout) << "committed=" << committed << '\n'
                        << "size=" << QFileInfo(path).size() << '\n';
    return 0;
}

class TestWholeFileCommit : public QObject
{
    Q_OBJECT

private slots:
    void replacesOnlyWithAWholeFile_data();
    void replacesOnlyWithAWholeFile();
};

void TestWholeFileCommit::replacesOnlyWithAWholeFile_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("written");
    QTest::addColumn<bool>("committed");
    QTest::newRow("commit, fits") << "commit" << 4096 << 100 << true;
    // Still in the file's buffer at the commit: the short write is its last.
    QTest::newRow("commit, last write cut short") << "commit" << 8 << 100 << false;
    QTest::newRow("write, fits") << "write" << 4096 << 100 << true;
    QTest::newRow("write, buffered, cut short") << "write" << 8 << 100 << false;
    // Past the file's buffer: written straight through, short without an error.
    QTest::newRow("write, direct, cut short") << "write" << 8 << 100000 << false;
}

void TestWholeFileCommit::replacesOnlyWithAWholeFile()
{
    QFETCH(QString, way);
    QFETCH(int, limit);
    QFETCH(int, written);
    QFETCH(bool, committed);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.txt"));
    const QByteArray earlier("the whole earlier file\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(earlier), qint64(earlier.size()));
    file.close();

    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("replaceUnderAFileSizeLimit"),
                                { path, QString::number(limit), QString::number(written), way });
    QVERIFY2(child.exitCode == 0, child.standardError.right(4000).constData());
    const QMap<QString, QString> values = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(values.value(QStringLiteral("committed")), QString::number(committed));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), committed ? QByteArray(written, 'x') : earlier);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("kept.txt") });
}

TOVANE_TEST_MAIN(TestWholeFileCommit, QCoreApplication)
#include "tst_whole_file_commit.moc"
