#include "sessions/dbsessionsetting.h"
#include "sessions/dbunreadsession.h"
#include "storecase.h"
#include "testmain.h"

class TestDbSessionSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

    QString path() const { return m_env->sessionPath(); }
    QStringList rows(const QString &select) { return DBTestKit::rows(path(), select); }

    static SessionSettingData setting(const QString &id, bool isTop, bool isNotHint)
    {
        SessionSettingData data;
        data.sessionJid = id;
        data.isTop = isTop;
        data.isNotHint = isNotHint;
        return data;
    }

    static QString flags(const SessionSettingData &data)
    {
        return data.sessionJid + QLatin1Char(':') + QString::number(data.isTop)
            + QString::number(data.isNotHint);
    }

private slots:
    void init()
    {
        m_env = StoreCase::open();
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    void settings_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("new session pinned")
            << QStringList { "save s1 1 0" } << QStringList { "s1|T|F" } << "s1:10";
        QTest::newRow("saved again with both")
            << QStringList { "save s1 1 0", "save s1 1 1" } << QStringList { "s1|T|T" } << "s1:11";
        QTest::newRow("updated to both clear")
            << QStringList { "save s1 1 1", "update s1 0 0" } << QStringList() << ":00";
        QTest::newRow("saved with both clear")
            << QStringList { "save s1 1 0", "save s1 0 0" } << QStringList() << ":00";
        QTest::newRow("new session both clear")
            << QStringList { "save s1 0 0" } << QStringList { "s1|F|F" } << "s1:00";
        QTest::newRow("update of a new session")
            << QStringList { "update s1 0 1" } << QStringList { "s1|F|T" } << "s1:01";
        QTest::newRow("cleared without a row")
            << QStringList { "update s1 0 0" } << QStringList() << ":00";
        QTest::newRow("deleted") << QStringList { "save s1 1 1", "delete s1" } << QStringList()
                                 << ":00";
        QTest::newRow("empty id") << QStringList { "save - 1 1", "update - 1 0", "delete -" }
                                  << QStringList() << ":00";
        QTest::newRow("stored lower-case t")
            << QStringList { "raw s1 t T" } << QStringList { "s1|t|T" } << "s1:01";
        QTest::newRow("stored empty")
            << QStringList { "raw s1 - T" } << QStringList { "s1||T" } << "s1:01";
    }

    void settings()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, stored);
        QFETCH(QString, read);
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString id = words.at(1) == QLatin1String("-") ? QString() : words.at(1);
            if (words.first() == QLatin1String("delete")) {
                DBSessionSetting::deleteSessionSetting(id);
                continue;
            }
            if (words.first() == QLatin1String("raw")) {
                QVERIFY(BasicInfoCase::shell(
                    path(),
                    QStringLiteral("INSERT INTO sessionsetting VALUES ('%1', '%2', '%3');")
                        .arg(id, words.at(2) == QLatin1String("-") ? QString() : words.at(2),
                             words.at(3))));
                continue;
            }
            const SessionSettingData data
                = setting(id, words.at(2) == QLatin1String("1"), words.at(3) == QLatin1String("1"));
            const QStringList log = DBTestKit::LogCapture::capture([&]() {
                if (words.first() == QLatin1String("save"))
                    DBSessionSetting::saveSettingData(data);
                else
                    DBSessionSetting::updateSettingData(data);
            });
            QCOMPARE(log, QStringList());
        }
        QCOMPARE(rows("SELECT * FROM sessionsetting"), stored);
        QCOMPARE(flags(DBSessionSetting::getSessionSetting(QStringLiteral("s1"))), read);
        QCOMPARE(DBSessionSetting::hasSessionSetting(), !stored.isEmpty());
        QCOMPARE(DBSessionSetting::getAllSessionSetting().size(), stored.size());
    }

    void settingReaders()
    {
        DBSessionSetting::saveSettingData(setting("a", true, false));
        DBSessionSetting::saveSettingData(setting("b", false, true));
        DBSessionSetting::saveSettingData(setting("c", true, true));
        DBSessionSetting::saveSettingData(setting("d", false, false));
        QVERIFY(BasicInfoCase::shell(path(), "INSERT INTO sessionsetting VALUES ('e', 'T', 't');"));
        QStringList notHint = DBSessionSetting::getNotHintSessionList();
        notHint.sort();
        QCOMPARE(notHint, (QStringList { "b", "c" }));
        QStringList all;
        const QMap<QString, SessionSettingData> map = DBSessionSetting::getAllSessionSetting();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            all << it.key() + QLatin1Char('=') + flags(it.value());
        QCOMPARE(all, (QStringList { "a=a:10", "b=b:01", "c=c:11", "d=d:00", "e=e:10" }));
        QCOMPARE(flags(DBSessionSetting::getSessionSetting(QString())), QStringLiteral(":00"));
    }

    void unreadSessions()
    {
        QStringList log = DBTestKit::LogCapture::capture([]() {
            DBUnreadSession::saveUnreadSession(QStringLiteral("s1"));
            DBUnreadSession::saveUnreadSession(QStringLiteral("s1"));
        });
        QCOMPARE(log.size(), 1);
        QVERIFY2(
            log.first().startsWith(QStringLiteral("DBUnreadSession::saveUnreadSession(),ERROR:"
                                                  "保存消息区间失败.sessionId=s1，数据库错误:")),
            qPrintable(log.first()));
        log = DBTestKit::LogCapture::capture([]() {
            DBUnreadSession::saveUnreadSessionList({ "s2", "s1", "s3", "s2", QString() });
        });
        QCOMPARE(log, QStringList());
        QStringList unread = DBUnreadSession::getUnreadSessionList();
        unread.sort();
        QCOMPARE(unread, (QStringList { "", "s1", "s2", "s3" }));
        QCOMPARE(rows("SELECT count(*) FROM message_unread_session WHERE sessionId = ''"),
                 QStringList { "1" });

        DBUnreadSession::deleteUnreadSession(QStringLiteral("s2"));
        DBUnreadSession::deleteUnreadSession(QString());
        unread = DBUnreadSession::getUnreadSessionList();
        unread.sort();
        QCOMPARE(unread, (QStringList { "s1", "s3" }));
        DBUnreadSession::clearUnreadSession();
        QVERIFY(DBUnreadSession::getUnreadSessionList().isEmpty());
        QCOMPARE(rows("SELECT count(*) FROM message_unread_session"), QStringList { "0" });
    }

    void errorTexts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("message");
        QTest::newRow("save setting") << "saveSettingData"
                                      << "sessionsetting"
                                      << "INSERT"
                                      << "DBSessionSetting::saveSettingData(),ERROR:"
                                         "保存会话设置信息.sessionJid=s9，数据库错误:";
        QTest::newRow("delete setting") << "deleteSessionSetting"
                                        << "sessionsetting"
                                        << "DELETE"
                                        << "DBSessionSetting::deleteSessionSetting(),ERROR:"
                                           "保存会话设置信息.sessionJid=s9，数据库错误:";
        QTest::newRow("save unread") << "saveUnreadSession"
                                     << "message_unread_session"
                                     << "INSERT"
                                     << "DBUnreadSession::saveUnreadSession(),ERROR:"
                                        "保存消息区间失败.sessionId=s9，数据库错误:";
        QTest::newRow("delete unread") << "deleteUnreadSession"
                                       << "message_unread_session"
                                       << "DELETE"
                                       << "DBUnreadSession::deleteUnreadSession(),ERROR:"
                                          "删除区间信息失败.sessionId=s9，数据库错误:";
        // The one text with an ASCII comma.
        QTest::newRow("clear unread")
            << "clearUnreadSession"
            << "message_unread_session"
            << "DELETE"
            << "DBUnreadSession::clearUnreadSession(),ERROR:清除区间信息失败.,数据库错误:";
    }

    void errorTexts()
    {
        QFETCH(QString, operation);
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(QString, message);
        // The saves fail on a new id, the deletes on a stored one.
        const QString id = QStringLiteral("s9");
        DBSessionSetting::saveSettingData(setting(id, true, true));
        DBUnreadSession::saveUnreadSession(id);
        QVERIFY(StoreCase::failOn(path(), table, event));
        const QStringList log = DBTestKit::LogCapture::capture([&]() {
            if (operation == QLatin1String("saveSettingData"))
                DBSessionSetting::saveSettingData(setting(QStringLiteral("new"), true, false));
            else if (operation == QLatin1String("deleteSessionSetting"))
                DBSessionSetting::deleteSessionSetting(id);
            else if (operation == QLatin1String("saveUnreadSession"))
                DBUnreadSession::saveUnreadSession(QStringLiteral("new"));
            else if (operation == QLatin1String("deleteUnreadSession"))
                DBUnreadSession::deleteUnreadSession(id);
            else
                DBUnreadSession::clearUnreadSession();
        });
        QCOMPARE(log.size(), 1);
        QString expected = message;
        if (operation.startsWith(QLatin1String("save")))
            expected.replace(QLatin1String("=s9"), QLatin1String("=new"));
        QVERIFY2(log.first() == expected + QLatin1String("refused by test Unable to fetch row"),
                 qPrintable(log.first()));
    }
};

TOVANE_TEST_MAIN(TestDbSessionSettings, QCoreApplication)
#include "tst_db_session_settings.moc"
