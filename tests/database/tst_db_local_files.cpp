/*
 * Checks how DBLocalFileInfo keeps file statuses, display texts, video details, receive states,
 * local paths and resumable files in the basicInfo database. The tests write through it and read
 * back through its getters, and several also compare the raw rows from `rows()`. What a second
 * save of the same key does differs by table: it updates, replaces, is refused or adds another
 * row, and the tests pin this down. `init()` opens an environment for each test function and data
 * row, so the rows can share ids.
 */
#include "basicinfo/files/dblocalfileinfo.h"
#include "basicinfocase.h"
#include "testmain.h"

namespace {

// Builds a record with a quote in the sender and, in some calls, in path and time. `uniqueKey` is
// not set here, so the value checked after reading is not supplied by the test. A sent file gets
// `sendType` 5, which comes back as 1: the table keeps only sent or not sent.
LocalFileData localFile(const QString &path, const QString &time, bool sent)
{
    LocalFileData data;
    data.filePath = path;
    data.fileTime = time;
    data.fromJid = QStringLiteral("from'jid");
    data.fileId = QStringLiteral("id-") + path;
    data.fileSize = QStringLiteral("1024");
    data.type = 3;
    data.sendType = sent ? 5 : 0;
    return data;
}

} // namespace

// Ids, statuses and paths are values: quotes in them are kept, never read as
// SQL.
class TestDbLocalFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

    // Reads the database file by its path, not through DBLocalFileInfo. A row comes back as one
    // string with its columns joined by |, as in "2|3|0".
    QStringList rows(const QString &select) { return DBTestKit::rows(m_path, select); }

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        m_path = m_env->basicInfoPath();
    }

    void cleanup() { m_env.reset(); }

    void fileStatus_data()
    {
        QTest::addColumn<QString>("fileId");
        QTest::newRow("plain") << "f1";
        QTest::newRow("quote") << "f'1";
        // Pasted between quotes in a WHERE clause, this would match every row; as a value it
        // matches only itself.
        QTest::newRow("injection") << "x' OR '1'='1";
    }

    void fileStatus()
    {
        QFETCH(QString, fileId);
        QVERIFY(!DBLocalFileInfo::isFileStatusExist(fileId));
        // An unknown file reads as 0, the same as a stored 0, so `isFileStatusExist` is needed to
        // tell the two apart.
        QCOMPARE(DBLocalFileInfo::getFileStatus(fileId, 1), 0);
        // The middle argument picks the column: 0 is downloadstatus, 1 savetocloud, 2 transmit.
        // The first save makes the row with 3 in the chosen column and 0 in the others, and
        // savetocloud holds it as text.
        QVERIFY(DBLocalFileInfo::SaveFileStatus(fileId, 1, 3));
        QCOMPARE(rows("SELECT downloadstatus, savetocloud, transmit, typeof(savetocloud) FROM "
                      "filestatuslocalinfo"),
                 QStringList { "0|3|0|text" });
        // For a file that already has a row, a save changes only the chosen column: 0|3|0 becomes
        // 2|3|0.
        QVERIFY(DBLocalFileInfo::SaveFileStatus(fileId, 0, 2));
        QCOMPARE(rows("SELECT downloadstatus, savetocloud, transmit FROM filestatuslocalinfo"),
                 QStringList { "2|3|0" });
        QVERIFY(DBLocalFileInfo::UpdateFileStatus(fileId, 2, 9));
        QCOMPARE(DBLocalFileInfo::getFileStatus(fileId, 0), 2);
        QCOMPARE(DBLocalFileInfo::getFileStatus(fileId, 1), 3);
        QCOMPARE(DBLocalFileInfo::getFileStatus(fileId, 2), 9);
        // Index 3: no statement, 0.
        QCOMPARE(DBLocalFileInfo::getFileStatus(fileId, 3), 0);
        // Index 5 cannot update a stored file.
        QVERIFY(!DBLocalFileInfo::SaveFileStatus(fileId, 5, 7));
        QVERIFY(!DBLocalFileInfo::UpdateFileStatus(fileId, -1, 7));
        QCOMPARE(rows("SELECT downloadstatus, savetocloud, transmit FROM filestatuslocalinfo"),
                 QStringList { "2|3|9" });
        QVERIFY(DBLocalFileInfo::isFileStatusExist(fileId));
        QVERIFY(!DBLocalFileInfo::isFileStatusExist("f"));
        // ... and stores "0" three times for a new one.
        QVERIFY(DBLocalFileInfo::SaveFileStatus(fileId + "new", 5, 7));
        QCOMPARE(rows("SELECT downloadstatus, savetocloud, transmit FROM filestatuslocalinfo "
                      "WHERE fileid LIKE '%new'"),
                 QStringList { "0|0|0" });
        QCOMPARE(rows("SELECT count(*) FROM filestatuslocalinfo"), QStringList { "2" });
    }

    void displayStatus_data()
    {
        QTest::addColumn<QString>("msgId");
        QTest::addColumn<QString>("status");
        QTest::newRow("plain") << "m1" << "shown";
        QTest::newRow("quotes") << "m'1" << "it's \"done\"";
    }

    void displayStatus()
    {
        QFETCH(QString, msgId);
        QFETCH(QString, status);
        QVERIFY(!DBLocalFileInfo::isFileDisplayStatusInfoExist(msgId));
        QCOMPARE(DBLocalFileInfo::getFileDisplayStatusInfo(msgId), QString());
        QVERIFY(DBLocalFileInfo::SaveFileDisplayStatusInfo(msgId, "first"));
        // A second save for the same message replaces the text and leaves one row, unlike the
        // video details below, where it is refused.
        QVERIFY(DBLocalFileInfo::SaveFileDisplayStatusInfo(msgId, status));
        QCOMPARE(rows("SELECT count(*) FROM filedisplayinfo"), QStringList { "1" });
        QCOMPARE(DBLocalFileInfo::getFileDisplayStatusInfo(msgId), status);
        QVERIFY(DBLocalFileInfo::isFileDisplayStatusInfoExist(msgId));
        QVERIFY(DBLocalFileInfo::UpdateFileDisplayStatusInfo(msgId, "third"));
        QCOMPARE(DBLocalFileInfo::getFileDisplayStatusInfo(msgId), QStringLiteral("third"));
    }

    void video_data()
    {
        QTest::addColumn<QString>("msgId");
        QTest::newRow("plain") << "v1";
        QTest::newRow("quote") << "v'1";
    }

    void video()
    {
        QFETCH(QString, msgId);
        // The marker text shows that a failed lookup returns false and leaves its output arguments
        // alone, so a caller must check the result before using them.
        QString first = "untouched", second = "untouched";
        QVERIFY(!DBLocalFileInfo::getVideoMessageUrl(msgId, first, second));
        QVERIFY(!DBLocalFileInfo::getVideoMessageName(msgId, first, second));
        QVERIFY(!DBLocalFileInfo::getVideoDuration(msgId, first));
        QCOMPARE(first, QStringLiteral("untouched"));
        QCOMPARE(second, QStringLiteral("untouched"));

        QVERIFY(DBLocalFileInfo::SaveVideoMessageInfo(msgId, "http://v/'a", "http://p", "v.mp4",
                                                      "p.jpg", "12"));
        // The first details win: this save returns false, and the getters below still give the
        // values stored before it.
        QVERIFY(!DBLocalFileInfo::SaveVideoMessageInfo(msgId, "other", "other", "o", "o", "1"));
        QVERIFY(DBLocalFileInfo::getVideoMessageUrl(msgId, first, second));
        QCOMPARE(first, QStringLiteral("http://v/'a"));
        QCOMPARE(second, QStringLiteral("http://p"));
        QVERIFY(DBLocalFileInfo::getVideoMessageName(msgId, first, second));
        QCOMPARE(first + "|" + second, QStringLiteral("v.mp4|p.jpg"));
        QVERIFY(DBLocalFileInfo::getVideoDuration(msgId, first));
        QCOMPARE(first, QStringLiteral("12"));
    }

    void receiveStatus_data()
    {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("status");
        QTest::newRow("plain") << "f1" << "done";
        QTest::newRow("quote in id") << "f'1" << "done";
        QTest::newRow("quote in status") << "f1" << "it's";
        QTest::newRow("injection") << "x" << "' OR '1'='1";
    }

    void receiveStatus()
    {
        QFETCH(QString, fileId);
        QFETCH(QString, status);
        QVERIFY(DBLocalFileInfo::saveFileRecevieStatus(fileId, status));
        // A file id takes one status. The second save is refused, so "second" is not found
        // afterwards.
        QVERIFY(!DBLocalFileInfo::saveFileRecevieStatus(fileId, "second"));
        QVERIFY(DBLocalFileInfo::isFileRecevieStatusExist(fileId, status));
        QVERIFY(!DBLocalFileInfo::isFileRecevieStatusExist(fileId, "second"));
        QVERIFY(!DBLocalFileInfo::isFileRecevieStatusExist("other", status));
        QVERIFY(!DBLocalFileInfo::isFileRecevieStatusExist(fileId, "x' OR '1'='1"));
    }

    void sharedPaths_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("cloud") << true;
        QTest::newRow("shared") << false;
    }

    void sharedPaths()
    {
        QFETCH(bool, cloud);
        // Both variants go through one test body by function pointer, so the cloud and shared
        // functions of each pair must keep the same signature.
        const auto save = cloud ? &DBLocalFileInfo::saveCloudFileLocalPath
                                : &DBLocalFileInfo::saveShareFileLocalPath;
        const auto remove = cloud ? &DBLocalFileInfo::DeleteCloudFileLocalPath
                                  : &DBLocalFileInfo::DeleteShareFileLocalPath;
        const auto read = cloud ? &DBLocalFileInfo::getCloudFileLocalPath
                                : &DBLocalFileInfo::getShareFileLocalPath;
        const QString id = "c'1";
        QCOMPARE(read(id), QString());
        QVERIFY(save(id, "/home/o'brien/a.txt"));
        // A taken id refuses another path; the old entry has to be removed before "/new" can be
        // saved below.
        QVERIFY(!save(id, "/other"));
        QCOMPARE(read(id), QStringLiteral("/home/o'brien/a.txt"));
        QVERIFY(save("c2", "/two"));
        QVERIFY(remove(id));
        QCOMPARE(read(id), QString());
        QVERIFY(save(id, "/new"));
        QCOMPARE(read(id), QStringLiteral("/new"));
        QCOMPARE(read("c2"), QStringLiteral("/two"));
    }

    void localFileList()
    {
        const LocalFileData sent = localFile("/a/it's.txt", "t'1", true);
        QVERIFY(DBLocalFileInfo::saveLocalFileInfo(sent));
        // Saving the same record again succeeds and adds a second row, so path and time are not
        // unique in the table. With the "t2" record this makes the three sent entries expected
        // below.
        QVERIFY(DBLocalFileInfo::saveLocalFileInfo(sent));
        QVERIFY(DBLocalFileInfo::saveLocalFileInfo(localFile("/a/it's.txt", "t2", true)));
        QVERIFY(DBLocalFileInfo::saveLocalFileInfo(localFile("/b", "t3", false)));
        QCOMPARE(rows("SELECT DISTINCT sendType FROM localfileinfonew ORDER BY 1"),
                 (QStringList { "0", "1" }));

        const QList<LocalFileData> list = DBLocalFileInfo::getLocalFileInfoList(true);
        QCOMPARE(list.size(), 3);
        for (const LocalFileData &data : list) {
            QCOMPARE(data.sendType, 1);
            QCOMPARE(data.uniqueKey, data.filePath + data.fileTime);
            QCOMPARE(data.fromJid, QStringLiteral("from'jid"));
            QCOMPARE(data.type, 3);
            QCOMPARE(data.fileSize, QStringLiteral("1024"));
        }
        const QList<LocalFileData> received = DBLocalFileInfo::getLocalFileInfoList(false);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().sendType, 0);
        // Path and time are joined with no separator: "/b" and "t3" give "/bt3".
        QCOMPARE(received.first().uniqueKey, QStringLiteral("/bt3"));

        // Path and time together select what goes: both copies saved with "t'1" are deleted, while
        // the same path with "t2" stays.
        QVERIFY(DBLocalFileInfo::deleteLocalFileInfo("/a/it's.txt", "t'1"));
        QCOMPARE(rows("SELECT filepath, filetime FROM localfileinfonew ORDER BY filetime"),
                 (QStringList { "/a/it's.txt|t2", "/b|t3" }));
    }

    void resumeFiles()
    {
        QCOMPARE(DBLocalFileInfo::getResumeFilePath("r'1"), QString());
        DBLocalFileInfo::saveResumeFileInfo("r'1", "/one");
        DBLocalFileInfo::saveResumeFileInfo("r2", "/two");
        DBLocalFileInfo::saveResumeFileInfo("r3", "/three");
        // Saving a known id replaces its path, "/one" by "/o'ne", and adds no row; the other ids
        // keep theirs.
        DBLocalFileInfo::saveResumeFileInfo("r'1", "/o'ne");
        QCOMPARE(rows("SELECT * FROM resumefile ORDER BY fileID"),
                 (QStringList { "r'1|/o'ne", "r2|/two", "r3|/three" }));
        QCOMPARE(DBLocalFileInfo::getResumeFilePath("r'1"), QStringLiteral("/o'ne"));
        DBLocalFileInfo::deleteResumeFileInfo("r'1");
        QCOMPARE(rows("SELECT fileID FROM resumefile ORDER BY fileID"),
                 (QStringList { "r2", "r3" }));
    }
};

TOVANE_TEST_MAIN(TestDbLocalFiles, QCoreApplication)
#include "tst_db_local_files.moc"
