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
// grow no further than the given limit (a disk that fills meanwhile); the bytes
// fit in the file's buffer, so write() takes them all. Prints "committed=" and
// the file's size afterwards.
TOVANE_CHILD_CASE(commitUnderAFileSizeLimit)
{
    const QString path = args.value(0);
    const rlim_t limit = args.value(1).toULongLong();
    const QByteArray bytes(args.value(2).toInt(), 'x');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 10;
    bool committed = false;
    {
        const FileSizeLimit limited(limit);
        if (!limited.isSet())
            return 11;
        file.write(bytes);
        committed = commitWholeFile(file);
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
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("written");
    QTest::addColumn<bool>("committed");
    QTest::newRow("fits") << 4096 << 100 << true;
    // Still in the file's buffer at the commit: the short write is its last.
    QTest::newRow("last write cut short") << 8 << 100 << false;
}

void TestWholeFileCommit::replacesOnlyWithAWholeFile()
{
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
        = TestSupport::runChild(QStringLiteral("commitUnderAFileSizeLimit"),
                                { path, QString::number(limit), QString::number(written) });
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
