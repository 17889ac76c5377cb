/*
 * Checks the cookie and header names that CommonFun gives for each environment, and the login
 * values that a CPassportLoginServer holds. One AppContext is installed for the whole run, and the
 * name lookups follow the environment type set on it. Holders are made anew inside the cases, so
 * what carries over from case to case is the context and the log. The log is started before the
 * first case and read back by the last one, which therefore has to stay last.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "testmain.h"

class TestPassportCookies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void namesPerEnvironment_data();
    void namesPerEnvironment();
    void settersIgnoreEmptyText_data();
    void settersIgnoreEmptyText();
    void clearForgetsEverything();
    // Reads the log back, so it comes last.
    void hooksOnlyLog();

private:
    // CommonFun keeps using this object through a pointer, so cleanupTestCase() withdraws the
    // pointer while the object still exists.
    AppContext m_context;
    QString m_logPath;
};

void TestPassportCookies::initTestCase()
{
    CommonFun::setAppContext(&m_context);
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    HttpTestKit::startLog(&m_context, m_logPath);
}

void TestPassportCookies::cleanupTestCase()
{
    CommonFun::setAppContext(nullptr);
}

void TestPassportCookies::namesPerEnvironment_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tgc");
    QTest::addColumn<QString>("rememberMe");
    QTest::addColumn<QString>("loginFlag");

    QTest::newRow("production") << 0 << "IMTGC"
                                << "im_ids_r_me"
                                << "impassport.login.flag";
    QTest::newRow("SIT") << 1 << "SIT_IMTGC"
                         << "sit_im_ids_r_me"
                         << "impassport.sit.login.flag";
    // Kind 2 has no names of its own and expects the same three strings as kind 3.
    QTest::newRow("PRE shares PREXG's") << 2 << "PREXG_IMTGC"
                                        << "prexg_im_ids_r_me"
                                        << "impassport.prexg.login.flag";
    QTest::newRow("PREXG") << 3 << "PREXG_IMTGC"
                           << "prexg_im_ids_r_me"
                           << "impassport.prexg.login.flag";
    // A kind outside the known range falls back to the production names: 7 lies above the range,
    // -1 in the next row below it.
    QTest::newRow("unknown kind is production") << 7 << "IMTGC"
                                                << "im_ids_r_me"
                                                << "impassport.login.flag";
    QTest::newRow("negative kind is production") << -1 << "IMTGC"
                                                 << "im_ids_r_me"
                                                 << "impassport.login.flag";
}

void TestPassportCookies::namesPerEnvironment()
{
    QFETCH(int, kind);
    QFETCH(QString, tgc);
    QFETCH(QString, rememberMe);
    QFETCH(QString, loginFlag);

    m_context.setEnvironmentType(kind);
    QCOMPARE(CommonFun::getTgcCookieName(), tgc);
    QCOMPARE(CommonFun::getRememberMeCookieName(), rememberMe);
    QCOMPARE(CommonFun::getLoginFlagHeaderName(), loginFlag);
    // The context is shared with the cases that follow, so it goes back to kind 0.
    m_context.setEnvironmentType(0);
}

void TestPassportCookies::settersIgnoreEmptyText_data()
{
    QTest::addColumn<QString>("value");
    // QString("") is empty but not null, while QString() is both; the setters have to treat them
    // alike.
    QTest::newRow("empty") << QString("");
    QTest::newRow("null") << QString();
}

void TestPassportCookies::settersIgnoreEmptyText()
{
    QFETCH(QString, value);
    CPassportLoginServer holder;
    QVERIFY(holder.getAuthId().isEmpty() && holder.getTGC().isEmpty()
            && holder.getRemCookie().isEmpty());
    holder.setAuthId(QStringLiteral("auth-1"));
    holder.setTGC(QStringLiteral("TGT-1"));
    holder.setRemCookie(QStringLiteral("rem-1"));

    // The empty text arrives while each value is held, so a setter that took it would show up as a
    // lost value.
    holder.setAuthId(value);
    holder.setTGC(value);
    holder.setRemCookie(value);
    QCOMPARE(holder.getAuthId(), QStringLiteral("auth-1"));
    QCOMPARE(holder.getTGC(), QStringLiteral("TGT-1"));
    QCOMPARE(holder.getRemCookie(), QStringLiteral("rem-1"));

    // A new value replaces the old.
    holder.setAuthId(QStringLiteral("auth-2"));
    QCOMPARE(holder.getAuthId(), QStringLiteral("auth-2"));
}

void TestPassportCookies::clearForgetsEverything()
{
    CPassportLoginServer holder;
    holder.setAuthId(QStringLiteral("auth-1"));
    holder.setTGC(QStringLiteral("TGT-1"));
    holder.setRemCookie(QStringLiteral("rem-1"));
    // As the setters ignore empty text, clear() is what drops held values.
    holder.clear();
    QVERIFY(holder.getAuthId().isEmpty());
    QVERIFY(holder.getTGC().isEmpty());
    QVERIFY(holder.getRemCookie().isEmpty());
    // Values come back only through the setters.
    holder.setTGC(QStringLiteral("TGT-2"));
    QCOMPARE(holder.getTGC(), QStringLiteral("TGT-2"));
}

void TestPassportCookies::hooksOnlyLog()
{
    CPassportLoginServer holder;
    // Both values contain one marker word, so the scan of the log below finds either of them with
    // a single search. The remember-me value stays unset, which gives the mixed line of set, set
    // and empty.
    holder.setAuthId(QStringLiteral("auth-secret"));
    holder.setTGC(QStringLiteral("TGT-secret"));
    QSignalSpy overdue(&holder, &CPassportLoginServer::signal_UserOverdue);
    QSignalSpy remChanged(&holder, &CPassportLoginServer::signal_RemCookieChanged);

    holder.UserOverdue();
    holder.ManualRefreshAuthID();
    CPassportLoginServer().ManualRefreshAuthID(); // nothing held
    QCOMPARE(overdue.size(), 0);
    QCOMPARE(remChanged.size(), 0);
    QCOMPARE(holder.getAuthId(), QStringLiteral("auth-secret"));
    QCOMPARE(holder.getTGC(), QStringLiteral("TGT-secret"));
    QVERIFY(holder.getRemCookie().isEmpty());

    // The labels stay; the values are only said to be there or not.
    QStringList messages;
    for (const QString &line : HttpTestKit::finishLog(m_logPath)) {
        // The prefix stops before the line number, so moving a log call within that source does
        // not break the match.
        const QString at = QStringLiteral("[DEBUG][src\\http\\core\\cpassportloginserver.cpp:");
        if (line.contains(at))
            messages << line.mid(line.indexOf(QLatin1String("]: ")) + 3);
        // Applies to each line of the log, whichever source wrote it.
        QVERIFY2(!line.contains(QLatin1String("secret")), qPrintable(line));
    }
    // The order counts: one line from UserOverdue(), then two from each ManualRefreshAuthID(),
    // first for the filled holder and then for the empty one.
    QCOMPARE(messages,
             QStringList({ "CPassportLoginServer::UserOverdue return direct.",
                           "ManualRefreshAuthID authid =set, TGC = set,ids_r = empty",
                           "CPassportLoginServer::ManualRefreshAuthID return direct.",
                           "ManualRefreshAuthID authid =empty, TGC = empty,ids_r = empty",
                           "CPassportLoginServer::ManualRefreshAuthID return direct." }));
}

TOVANE_TEST_MAIN(TestPassportCookies, QCoreApplication)

#include "tst_passport_cookies.moc"
