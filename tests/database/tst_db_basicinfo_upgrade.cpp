/*
 * Builds basicInfo.db files of older shapes from SQL fixtures, opens them with the full pass and
 * compares the result with both the state before and a newly made file. upgrade() does this for
 * each test: it makes the file, records the columns and rows of its tables, and only then opens
 * it. The new file is made once in initTestCase and read by path from then on. The tests cover
 * tables that gain columns, rows that are corrected or moved, and steps that fail without costing
 * any data.
 */
#include "core/db.h"
#include "dbtestkit.h"
#include "testmain.h"
#include "workers/dboperatethreadbase.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <memory>

namespace {

// The names come in table order, which the checks on added columns rely on. A table that does not
// exist gives an empty list and no error.
QStringList columnsOf(const QString &path, const QString &table)
{
    return DBTestKit::rows(path,
                           QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
}

// Each column as name, declared type and key place.
QSet<QString> columnDefinitions(const QString &path, const QString &table)
{
    // Returned as a set because order may differ: an upgraded table has its added columns at the
    // end, while a new one can have them elsewhere.
    const QStringList rows = DBTestKit::rows(
        path,
        QStringLiteral("SELECT name || '|' || type || '|' || pk FROM pragma_table_info('%1')")
            .arg(table));
    return QSet<QString>(rows.begin(), rows.end());
}

QStringList tablesOf(const QString &path)
{
    return DBTestKit::rows(path,
                           QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                          "'table' ORDER BY name"));
}

// Every row, value for value, of the given columns in row order.
QStringList rowValues(const QString &path, const QString &table, const QStringList &columns)
{
    // quote() keeps the kinds of value apart: the text '0' comes with quotes, the number 0
    // without, and NULL as the word NULL. It also keeps the joined row whole, since || with a real
    // NULL would make the entire row NULL.
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(QStringLiteral("quote(\"%1\")").arg(column));
    return DBTestKit::rows(path,
                           QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                               .arg(quoted.join(QStringLiteral(" || '|' || ")), table));
}

// The added columns whose upgrade text declares a default or NOT NULL.
const QMap<QString, QString> kDeclaredDefaults = {
    { "mucrecord.largeRoomType", "0|0" },         { "mucrecord.roomRemarks", "0|''" },
    { "mucrecord.roomRemarksPY", "0|''" },        { "servicenumber.companyCode", "0|''" },
    { "localservicenumber.companyCode", "0|''" }, { "cs_channel.robotNickName", "1|''" },
    { "cs_channel.robotICon", "1|''" },           { "applicationinfonew.innerbrower", "0|0" },
    { "mydeskrecommend.innerbrower", "0|0" },
};

} // namespace

class TestDbBasicInfoUpgrade : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Only the path outlives the environment that made the file. The tests read the file itself,
    // so it has to stay on disk and unchanged until the last one.
    QString m_freshPath;

    // The user's file made from a fixture, then opened with the full pass.
    QString upgrade(const QString &fixture, QMap<QString, QStringList> *oldColumns,
                    QMap<QString, QStringList> *oldRows)
    {
        // Returns the path of the upgraded file, or an empty text if the fixture or the opening
        // fails; callers check this before they go on. The two maps are filled by table name.
        const QString root = TestSupport::makeCaseDir(fixture);
        m_env->signIn(QStringLiteral("u1"), root);
        // The fixture writes the file before openDB gets a chance to make the directory, so it is
        // made here.
        QDir().mkpath(m_env->userDir());
        if (!DBTestKit::runFixture(m_env->basicInfoPath(), fixture))
            return QString();
        // Must come before the opening, which alters the tables. Rows are recorded under the old
        // column names, so the same values can be asked for once new columns have been added.
        for (const QString &table : tablesOf(m_env->basicInfoPath())) {
            const QStringList columns = columnsOf(m_env->basicInfoPath(), table);
            oldColumns->insert(table, columns);
            oldRows->insert(table, rowValues(m_env->basicInfoPath(), table, columns));
        }
        if (!DB::openDB(QStringLiteral("u1"), root, true))
            return QString();
        return m_env->basicInfoPath();
    }

private slots:
    void initTestCase()
    {
        // The schema a new file gets, to compare the upgraded tables with.
        m_env = std::make_unique<DBTestKit::Environment>();
        const QString root = TestSupport::makeCaseDir(QStringLiteral("fresh"));
        m_env->signIn(QStringLiteral("u1"), root);
        QVERIFY(DB::openDB(QStringLiteral("u1"), root, true));
        // Taken before the reset, as the environment is what knows the path. init() then makes a
        // new one for each test.
        m_freshPath = m_env->basicInfoPath();
        m_env.reset();
    }

    void init() { m_env = std::make_unique<DBTestKit::Environment>(); }
    void cleanup() { m_env.reset(); }

    // Every table with an upgrade list gains its missing columns with their
    // declared types and defaults; rows survive and read the defaults.
    void olderTablesGainTheirColumns()
    {
        QMap<QString, QStringList> oldColumns;
        QMap<QString, QStringList> oldRows;
        const QString path = upgrade(QStringLiteral("old_basicinfo.sql"), &oldColumns, &oldRows);
        QVERIFY(!path.isEmpty());

        for (const QString table :
             { "loginInfo", "localfriendNew", "mucrecord", "mucmembers", "videoinfo",
               "servicenumber", "localservicenumber", "roomnotice", "cs_channel", "cs_workgroup",
               "applicationinfonew", "mydeskrecommend", "unclosesession", "dingmsginfo" }) {
            // Without this a table missing from the fixture would have an empty list of old
            // columns, and the checks on their place would pass without testing anything.
            QVERIFY2(oldColumns.contains(table), qPrintable(table));
            // Covers names, types and key places. Defaults and NOT NULL are not in these sets and
            // are checked column by column below.
            QCOMPARE(columnDefinitions(path, table), columnDefinitions(m_freshPath, table));
            const QStringList now = columnsOf(path, table);
            // Old columns keep their place; the new ones follow in list order.
            QCOMPARE(now.mid(0, oldColumns.value(table).size()), oldColumns.value(table));
            if (table == QLatin1String("unclosesession") || table == QLatin1String("dingmsginfo"))
                continue; // their NULL flags are fixed, checked below
            QCOMPARE(rowValues(path, table, oldColumns.value(table)), oldRows.value(table));
            // Old rows read each new column's default (NULL without one).
            const QStringList added = now.mid(oldColumns.value(table).size());
            for (const QString &column : added) {
                // NOT NULL and default as the column's upgrade text declares them.
                const QString key = table + QLatin1Char('.') + column;
                // The text is the notnull flag, a bar and the default as SQL: 1|'' means NOT NULL
                // with an empty text as default. A column that is not in the map must be nullable
                // and have no default, which reads 0|none.
                const QString declared = kDeclaredDefaults.value(key, QStringLiteral("0|none"));
                QCOMPARE(DBTestKit::rows(path,
                                         QStringLiteral("SELECT \"notnull\" || '|' || "
                                                        "ifnull(dflt_value, 'none') FROM "
                                                        "pragma_table_info('%1') WHERE "
                                                        "name = '%2'")
                                             .arg(table, column)),
                         QStringList { declared });
                // SQLite gives a default as SQL text, such as 0 or '' with its quotes, so it can
                // be put straight into the next query. A column without one gives the word NULL
                // there.
                const QStringList defaults
                    = DBTestKit::rows(path,
                                      QStringLiteral("SELECT ifnull(dflt_value, 'NULL') FROM "
                                                     "pragma_table_info('%1') WHERE name = '%2'")
                                          .arg(table, column));
                QCOMPARE(defaults.size(), 1);
                // Counts the rows that differ from the default. IS NOT is needed because it treats
                // two NULLs as equal, while <> with a NULL is never true and would let wrong
                // values through.
                QCOMPARE(DBTestKit::rows(path,
                                         QStringLiteral("SELECT count(*) FROM \"%1\" WHERE "
                                                        "\"%2\" IS NOT %3")
                                             .arg(table, column, defaults.first())),
                         QStringList { "0" });
            }
        }
        // The list runs from place 30 to the end, so it fixes the order of these eight columns and
        // also that nothing follows them: the table has 38 in all.
        QCOMPARE(
            columnsOf(path, QStringLiteral("localfriendNew")).mid(30),
            (QStringList { "isoutsidefriend", "namePY", "authType", "shopName", "lableObjectID",
                           "firstNameLatterPY", "gloryLevel", "userMedalId" }));
        // The version is 2^32 + 1, which a 32-bit integer would cut down to 1. It has no quotes,
        // so it is still a number after the upgrade.
        QCOMPARE(rowValues(path, QStringLiteral("cs_channel"),
                           { "channelId", "version", "robotNickName", "robotICon" }),
                 QStringList { "'c1'|4294967297|''|''" });

        // NULL flags set, other values untouched.
        QCOMPARE(rowValues(path, QStringLiteral("dingmsginfo"),
                           { "sessionId", "msgContent", "isMyAckFlag", "category", "replied" }),
                 (QStringList { "'d1'|'hello'|'0'|'0'|'0'", "'d2'|'hi'|'1'|'1'|'1'" }));
        // The kinds of the filled values matter too. isFold is the number 0 and AttachGroupID an
        // empty text, while the flags of dingmsginfo above are the text '0'. Values already set,
        // as in s2, stay.
        QCOMPARE(rowValues(path, QStringLiteral("unclosesession"),
                           { "Jid", "Displayname", "isFold", "AttachGroupID" }),
                 (QStringList { "'s1'|'one'|0|''", "'s2'|'two'|1|'g1'" }));
        QCOMPARE(rowValues(path, QStringLiteral("dingsmsgfileoinfo"), { "fileId", "filePath" }),
                 oldRows.value(QStringLiteral("dingsmsgfileoinfo")));

        // The local files moved to the new table; the old one is gone.
        QVERIFY(!tablesOf(path).contains(QStringLiteral("localfileinfo")));
        // The new table is read by the old table's column names, so it must have all of them, and
        // the rows must have been copied in their old order.
        QCOMPARE(rowValues(path, QStringLiteral("localfileinfonew"),
                           oldColumns.value(QStringLiteral("localfileinfo"))),
                 oldRows.value(QStringLiteral("localfileinfo")));

        // The room indexes exist once each; the new tables came too.
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE "
                                                "type = 'index' AND name LIKE 'muc%' "
                                                "ORDER BY name")),
                 (QStringList { "mucmembers", "mucrecord" }));
        // The same number as in a newly made file, so the upgrade leaves no old table behind and
        // misses no new one.
        QCOMPARE(tablesOf(path).size(), 62);

        // A second pass changes nothing.
        const QString dump = DBTestKit::sqlite3(path, QStringLiteral(".dump\n"));
        // The path is rebuilt from the user's directory, because the root is local to upgrade().
        QVERIFY(DB::openDB(QStringLiteral("u1"), QFileInfo(m_env->userDir()).path(), true));
        QCOMPARE(DBTestKit::sqlite3(path, QStringLiteral(".dump\n")), dump);
    }

    void otherOlderShapes()
    {
        QMap<QString, QStringList> oldColumns;
        QMap<QString, QStringList> oldRows;
        const QString path = upgrade(QStringLiteral("old_variants.sql"), &oldColumns, &oldRows);
        QVERIFY(!path.isEmpty());

        // Without a category column only the flags it has are fixed.
        QCOMPARE(columnsOf(path, QStringLiteral("dingmsginfo")),
                 oldColumns.value(QStringLiteral("dingmsginfo")));
        // The two flags end as the text '0', although this table has no category column to correct
        // along with them.
        QCOMPARE(rowValues(path, QStringLiteral("dingmsginfo"),
                           oldColumns.value(QStringLiteral("dingmsginfo"))),
                 QStringList { "'d1'|'me'|'hello'|'0'|'0'" });

        // roomRemarksPY does not stand for roomRemarks any more.
        QCOMPARE(columnsOf(path, QStringLiteral("mucrecord")).mid(31),
                 (QStringList { "roomRemarksPY", "roomRemarks" }));
        // roomRemarks is the beginning of roomRemarksPY, so a search for the bare letters would
        // take the column as present. It is added here with its default, an empty text, and the
        // value 'py' stays where it was.
        QCOMPARE(rowValues(path, QStringLiteral("mucrecord"),
                           { "roomJid", "roomRemarksPY", "roomRemarks" }),
                 QStringList { "'room1'|'py'|''" });
        // Counts by table and without a test on sql, so an index SQLite made by itself would be
        // counted too. The one found is the only index of the table.
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                "type = 'index' AND tbl_name = 'mucrecord'")),
                 QStringList { "1" });

        // An up-to-date service-number table stays as it was; the local one
        // beside it is still made.
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT sql FROM sqlite_master WHERE name "
                                                "= 'servicenumber'")),
                 DBTestKit::rows(m_freshPath,
                                 QStringLiteral("SELECT sql FROM sqlite_master "
                                                "WHERE name = 'servicenumber'")));
        // The stored CREATE text matches a new file's, and adding a column would have changed that
        // text. The rows are compared as well, since a rebuilt table could have the same text and
        // lose them.
        QCOMPARE(rowValues(path, QStringLiteral("servicenumber"),
                           oldColumns.value(QStringLiteral("servicenumber"))),
                 oldRows.value(QStringLiteral("servicenumber")));
        QCOMPARE(columnDefinitions(path, QStringLiteral("localservicenumber")),
                 columnDefinitions(m_freshPath, QStringLiteral("localservicenumber")));

        // A copy that fails leaves the older table with its rows.
        QVERIFY(tablesOf(path).contains(QStringLiteral("localfileinfo")));
        // upgrade() gave a path, so openDB reported success in spite of the failed copy. The old
        // table is dropped only after a copy that worked, which makes it the sole holder of these
        // rows here.
        QCOMPARE(rowValues(path, QStringLiteral("localfileinfo"),
                           oldColumns.value(QStringLiteral("localfileinfo"))),
                 oldRows.value(QStringLiteral("localfileinfo")));
        // The new table exists but is empty: a failed copy must not leave some of the rows in both
        // places.
        QCOMPARE(DBTestKit::rows(path, QStringLiteral("SELECT count(*) FROM localfileinfonew")),
                 QStringList { "0" });
    }

    void newMessageTableBesideOlderAttachments()
    {
        QMap<QString, QStringList> oldColumns;
        QMap<QString, QStringList> oldRows;
        const QString path = upgrade(QStringLiteral("old_dingfiles.sql"), &oldColumns, &oldRows);
        QVERIFY(!path.isEmpty());
        const QString table = QStringLiteral("dingsmsgfileoinfo");
        // The attachments keep their columns and rows as they were, while dingmsginfo beside them
        // comes out as in a new file, with both of its named indexes.
        QCOMPARE(columnsOf(path, table), oldColumns.value(table));
        QCOMPARE(rowValues(path, table, oldColumns.value(table)), oldRows.value(table));
        QCOMPARE(columnDefinitions(path, QStringLiteral("dingmsginfo")),
                 columnDefinitions(m_freshPath, QStringLiteral("dingmsginfo")));
        QCOMPARE(DBTestKit::rows(path,
                                 QStringLiteral("SELECT name FROM sqlite_master WHERE type "
                                                "= 'index' AND tbl_name = 'dingmsginfo' "
                                                "AND sql IS NOT NULL ORDER BY name")),
                 (QStringList { "dingmsginfo_index1", "dingmsginfo_index2" }));

        // Row fixes on a table without those columns fail and change nothing.
        QCOMPARE(columnsOf(path, QStringLiteral("unclosesession")),
                 oldColumns.value(QStringLiteral("unclosesession")));
        // The opening still succeeds although these corrections can't be applied, so one that
        // fails must neither stop the pass nor touch the table.
        QCOMPARE(rowValues(path, QStringLiteral("unclosesession"),
                           oldColumns.value(QStringLiteral("unclosesession"))),
                 oldRows.value(QStringLiteral("unclosesession")));
    }
};

TOVANE_TEST_MAIN(TestDbBasicInfoUpgrade, QCoreApplication)
#include "tst_db_basicinfo_upgrade.moc"
