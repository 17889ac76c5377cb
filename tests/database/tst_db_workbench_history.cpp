/*
 * Covers saving and reading the visited pages: a page is stored once per address, and the reader
 * gives at most ten, newest date first. The records come from page(), the saves run through
 * onWriterThread(), and the rows in the file are checked beside the reader's answer, so that its
 * limit is not mistaken for a deletion. Dates are plain texts, and the expected order is the order
 * of these texts.
 */
#include "basicinfo/workbench/dbapplication.h"
#include "testmain.h"
#include "workbenchcase.h"

using BasicInfoCase::onWriterThread;

namespace {

DBBrowerHistoryData page(const QString &address, const QString &title, const QString &date)
{
    DBBrowerHistoryData data;
    data.browerUrl = address;
    data.browerTitle = title;
    data.browerDate = date;
    return data;
}

} // namespace

// The workbench's browse history: every page kept, the ten newest read.
class TestDbWorkbenchHistory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_path;

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        m_path = m_env->basicInfoPath();
    }

    void cleanup() { m_env.reset(); }

    void tenNewestPages()
    {
        // Saved out of order, over two calls.
        QList<DBBrowerHistoryData> pages;
        // Eleven pages, one more than the reader returns. The newest, day 11, comes third and
        // falls in the first call, so the order of saving cannot pass for the order by date.
        for (int day : { 5, 1, 11, 3, 9, 7, 2, 10, 4, 8, 6 })
            pages << page(QStringLiteral("https://pages.test/%1").arg(day),
                          QStringLiteral("Page %1").arg(day),
                          QStringLiteral("2026-12-%1 08:00:00").arg(day, 2, 10, QLatin1Char('0')));
        onWriterThread([&]() {
            DBApplication::saveBrowerHistoryList(pages.mid(0, 4));
            DBApplication::saveBrowerHistoryList(pages.mid(4));
        });
        const QList<DBBrowerHistoryData> read = DBApplication::getBrowerHistoryList();
        QCOMPARE(read.size(), 10);
        for (int i = 0; i < read.size(); ++i) {
            // Index 0 is day 11 and index 9 is day 2; day 1 is left out. The dates pad the day to
            // two digits, since as text "9" would sort after "11".
            const int day = 11 - i;
            QCOMPARE(read.at(i).browerUrl, QStringLiteral("https://pages.test/%1").arg(day));
            QCOMPARE(read.at(i).browerTitle, QStringLiteral("Page %1").arg(day));
            QCOMPARE(read.at(i).browerDate,
                     QStringLiteral("2026-12-%1 08:00:00").arg(day, 2, 10, QLatin1Char('0')));
        }
        // Only the reader limits the list: the oldest page is still stored.
        QCOMPARE(DBTestKit::rows(m_path, "SELECT count(*) FROM mydeskbrowerhistory"),
                 QStringList { "11" });
    }

    void revisitedPage()
    {
        onWriterThread([&]() {
            DBApplication::saveBrowerHistoryList(
                { page("https://pages.test/a", "A", "2026-12-01"),
                  page("https://pages.test/b", "B", "2026-12-02") });
        });
        // Read between the two saves, so only the second is counted.
        const quint32 counter = BasicInfoCase::changeCounter(m_path);
        onWriterThread([&]() {
            DBApplication::saveBrowerHistoryList(
                { page("https://pages.test/a", "A again", "2026-12-03"),
                  page("https://pages.test/c", "C", "2026-12-00") });
        });
        // Page a is revisited: its title and date are replaced and no second row is made. Day 00
        // is no calendar day, but as text it sorts before "2026-12-02", which puts c in front.
        QCOMPARE(
            DBTestKit::rows(m_path, "SELECT * FROM mydeskbrowerhistory ORDER BY browerDate"),
            (QStringList { "https://pages.test/c|C|2026-12-00", "https://pages.test/b|B|2026-12-02",
                           "https://pages.test/a|A again|2026-12-03" }));
        QCOMPARE(DBApplication::getBrowerHistoryList().first().browerTitle,
                 QStringLiteral("A again"));
        // A list of pages is one commit.
        QCOMPARE(BasicInfoCase::changeCounter(m_path), counter + 1);
    }
};

TOVANE_TEST_MAIN(TestDbWorkbenchHistory, QCoreApplication)
#include "tst_db_workbench_history.moc"
