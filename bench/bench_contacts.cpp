// The contact and session tables of basicInfo.db against plain statements on
// the same schema in the same run: the batch saves against one prepared
// INSERT in one transaction, the session-list readers against their bare
// statements, the contact search against one LIKE SELECT over the same join.
// The sides alternate round by round; prints each case's median, its ratio
// to the baseline and a MARK line. No argument: 5 rounds of the sizes below;
// --full: 9 rounds; --smoke: a brief run.
#include "basicinfo/contacts/dblatestfriend.h"
#include "basicinfo/contacts/dblocalfriend.h"
#include "benchalternating.h"
#include "benchbasicinfo.h"
#include "benchmark.h"
#include "benchtiming.h"
#include "core/db.h"
#include "core/dbsql.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>


namespace {

// Sends one statement without bound values to the connection of DB::getBasicInfoDB. It serves the
// table resets that alternateMs is given and the setup between cases, so nothing is handed back to
// the caller.
void exec(const QString &sql)
{
    QSqlQuery query(DB::getBasicInfoDB());
    query.exec(sql);
}

// Steps through the whole result because SQLite works out rows lazily: stopping after exec would
// leave most of the SELECT undone. No column value is read, so the baseline pays for the statement
// but not for turning rows into objects.
int stepAll(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(DB::getBasicInfoDB());
    query.prepare(sql);
    // Values go to the ? marks by position, so `values` needs one entry per mark, in the order the
    // marks stand in `sql`.
    for (const QVariant &value : values)
        query.addBindValue(value);
    query.exec();
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}

// Makes a fixed mix, so that the three readers each find rows. With 1,000 sessions, 20 are on top
// (0, 50, 100 and so on), 100 are folded notices (1, 11, 21), 100 belong to a group (2, 12, 22)
// and the other 800 are plain. The top ones all end in 0, so none of them is folded or grouped.
QList<DBFriendData> sessions(int count)
{
    QList<DBFriendData> list;
    for (int i = 0; i < count; ++i) {
        DBFriendData data;
        data.jid = QStringLiteral("contact%1").arg(i);
        data.isTop = i % 50 == 0;
        data.isFold = i % 10 == 1;
        data.issystemnotice = i % 10 == 1;
        // QString() is a null string, not an empty one. The bare INSERT in main turns it into ''
        // because the reader's filter is AttachGroupID = '', which a NULL would not meet.
        data.attachGroupId = i % 10 == 2 ? QStringLiteral("grp") : QString();
        data.appkey = QStringLiteral("k");
        list << data;
    }
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt finds its SQL driver plugins through the application object, so this has to exist before
    // the database is opened.
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int contactCount = smoke ? 200 : 5000;
    const int roomCount = smoke ? 80 : 2000;
    const int sessionCount = smoke ? 100 : 1000;
    // A smoke run keeps the 5 rounds and saves its time through the smaller tables alone.
    const int rounds = size == BenchMark::Size::Full ? 9 : 5;

    BenchBasicInfo basicInfo;
    if (!basicInfo.isOpen())
        return 1;

    // Contacts: the batch save against one prepared INSERT in a transaction.
    const QList<FriendData> friendList = BenchBasicInfo::contacts(contactCount);
    // Both sides save the same jids and the case is about new contacts, so the rows of the side
    // before have to go first.
    const auto emptyContacts = [] { exec(QStringLiteral("DELETE FROM localfriendNew")); };
    const AlternatingTimes save = alternateMs(
        rounds, emptyContacts, [&] { DBLocalFriend::batchSaveFriendInfoList(friendList); },
        [&] {
            QSqlDatabase db = DB::getBasicInfoDB();
            // Without the transaction SQLite would commit after every INSERT, and the baseline
            // would mostly measure those commits.
            db.transaction();
            QSqlQuery query(db);
            query.prepare(
                QStringLiteral("INSERT INTO localfriendNew (jid, nickname, namePY, "
                               "accountno, groupid, ismyfriend) VALUES (?, ?, ?, ?, ?, ?)"));
            for (const FriendData &data : friendList) {
                query.addBindValue(data.jid);
                query.addBindValue(data.card.nickName);
                query.addBindValue(data.card.namePY);
                // employeeCode is what fills the accountno column; the other values follow the
                // column list under names close to its own.
                query.addBindValue(data.card.employeeCode);
                query.addBindValue(data.groupid);
                query.addBindValue(1);
                // exec also sets the bind position back to the first ?, so the next contact's
                // addBindValue calls start over on the same prepared statement.
                query.exec();
            }
            db.commit();
        });
    reportTimes("batchSaveFriendInfoList (new contacts)",
                formatted("batchSaveFriendInfoList / prepared INSERT, %s contacts, time",
                          groupedCount(contactCount).c_str()),
                save);
    // Saved once more outside the rounds, so the contacts are in the table whichever side ran
    // last. The search case at the end joins against them.
    DBLocalFriend::batchSaveFriendInfoList(friendList);

    // Open sessions: the batch save and the three readers of one request.
    const QList<DBFriendData> sessionList = sessions(sessionCount);
    const auto emptySessions = [] { exec(QStringLiteral("DELETE FROM unclosesession")); };
    const AlternatingTimes sessionSave = alternateMs(
        rounds, emptySessions, [&] { DBLatestFriend::batchSaveUnCloseSession(sessionList); },
        [&] {
            QSqlDatabase db = DB::getBasicInfoDB();
            db.transaction();
            QSqlQuery query(db);
            query.prepare(
                QStringLiteral("INSERT INTO unclosesession (Jid, Issystemnotice, Appkey, "
                               "IsTop, isFold, AttachGroupID, IsGroup) VALUES (?, ?, ?, ?, "
                               "?, ?, ?)"));
            for (const DBFriendData &data : sessionList) {
                query.addBindValue(data.jid);
                // Bound as 0 or 1, the values that the WHERE terms of the readers' statements
                // compare with.
                query.addBindValue(int(data.issystemnotice));
                query.addBindValue(data.appkey);
                query.addBindValue(int(data.isTop));
                query.addBindValue(int(data.isFold));
                query.addBindValue(data.attachGroupId.isNull() ? QStringLiteral("")
                                                               : data.attachGroupId);
                query.addBindValue(0);
                query.exec();
            }
            db.commit();
        });
    reportTimes("batchSaveUnCloseSession",
                formatted("batchSaveUnCloseSession / prepared INSERT, %s sessions, time",
                          groupedCount(sessionCount).c_str()),
                sessionSave);
    // The readers join both tables: unclosesession gives the sessions, latestfriendnew their time
    // and last content. Both are therefore filled before the read case starts.
    DBLatestFriend::batchSaveUnCloseSession(sessionList);
    DBLatestFriend::batchSaveLatestFriend(sessionList);
    // Gives each row a time of its own by ending it in the jid, so ORDER BY has real sorting to do
    // and no ties. The order is that of text: contact2 comes after contact10.
    exec(QStringLiteral("UPDATE latestfriendnew SET time = '2024-01-01 00:00:' || jid"));

    QStringList noMention;
    // Every 20th jid, 50 of the 1,000. Their numbers end in 0, so none is folded or grouped: the
    // first reader's filter drops just these from the 800 plain sessions and leaves 750, while the
    // second asks for these 50.
    for (int i = 0; i < sessionCount; i += 20)
        noMention << QStringLiteral("contact%1").arg(i);
    const auto nothing = [] {};
    QVariantList bound;
    for (const QString &jid : qAsConst(noMention))
        bound << jid;
    // The common head of the three bare statements. The left join keeps a session that has no row
    // in latestfriendnew; its time and last content then come back as NULL.
    const QString kSessionStart = QStringLiteral(
        "SELECT a.Jid, b.time, b.lastcontent, a.Issystemnotice, a.Appkey, a.IsTop, a.isFold, "
        "a.AttachGroupID, a.IsGroup FROM unclosesession a left join latestfriendnew b on "
        "a.Jid = b.jid ");
    const auto readOurs = [&] {
        DBLatestFriend::getNormalUnCloseSessionList(noMention);
        DBLatestFriend::getNoMetionSessionList(noMention);
        DBLatestFriend::getInFoldServerSessionList();
    };
    // Reads leave the tables as they are, so no reset is needed between sides. The rounds are
    // tripled: 15 by default, 27 with --full.
    const AlternatingTimes read = alternateMs(rounds * 3, nothing, readOurs, [&] {
        // SQLite takes ORDER BY and LIMIT only at the end of a compound SELECT. The inner SELECT
        // is wrapped so that both apply to the ordinary sessions alone, before the group rows are
        // added.
        stepAll(QStringLiteral("SELECT * FROM (") + kSessionStart
                    + QStringLiteral(" WHERE a.IsFold = 0 AND a.AttachGroupID = '' AND a.Jid "
                                     "NOT IN (")
                    + DBSql::inPlaceholders(noMention.size())
                    + QStringLiteral(") order by a.IsTop desc, b.time desc limit 1000) union "
                                     "all SELECT Jid, '', '', Issystemnotice, Appkey, IsTop, "
                                     "isFold, AttachGroupID, IsGroup FROM unclosesession WHERE "
                                     "IsGroup = 1"),
                bound);
        stepAll(kSessionStart + QStringLiteral(" WHERE a.Jid in (") + DBSql::inPlaceholders(noMention.size())
                    + QStringLiteral(") AND a.IsFold = 0 order by a.IsTop desc, b.time desc"),
                bound);
        stepAll(kSessionStart
                + QStringLiteral(" WHERE a.IsFold = 1 AND a.Issystemnotice = 1 order by a.IsTop "
                                 "desc, b.time desc"));
    });
    reportTimes("the three session-list readers of one request",
                formatted("session-list readers / bare SELECTs, %s sessions, time",
                          groupedCount(sessionCount).c_str()),
                read);

    // The contact search over contacts and rooms.
    exec(QStringLiteral("DELETE FROM latestfriendnew"));
    QList<DBFriendData> recent;
    for (int i = 0; i < contactCount; ++i) {
        DBFriendData data;
        data.jid = QStringLiteral("contact%1").arg(i);
        // The time is a number kept as text, so 9 sorts above 10. A contact and a room with the
        // same number share the same time.
        data.time = QString::number(i);
        recent << data;
    }
    for (int i = 0; i < roomCount; ++i) {
        DBFriendData data;
        data.jid = QStringLiteral("room%1").arg(i);
        data.time = QString::number(i);
        recent << data;
        // The name and namePY of a room both hold its number, which is what the search for 12
        // finds: 139 of the 2,000 rooms have 12 somewhere in it.
        DBSql::run(DB::getBasicInfoDB(),
                   QStringLiteral("INSERT INTO mucrecord (roomJid, roomName, namePY) VALUES "
                                  "(?, ?, ?)"),
                   { data.jid, QStringLiteral("Room %1").arg(i), data.jid });
    }
    DBLatestFriend::batchSaveLatestFriend(recent);
    const AlternatingTimes search = alternateMs(
        rounds * 3, nothing,
        [&] { DBLatestFriend::searchLatestContacts(QStringLiteral("12"), {}); },
        [&] {
            // The union lines up roomName with nickname and headImage with photoname, so one
            // filter serves contacts and rooms. A pattern that starts with % cannot use an index,
            // so every joined row is looked at. The pattern is bound twice, once for each LIKE.
            stepAll(QStringLiteral("SELECT a.jid, b.nickname, b.photoname FROM latestfriendnew a "
                                   "left join (select jid, nickname, namePY, photoname from "
                                   "localfriendNew union all select roomJid, roomName, namePY, "
                                   "headImage from mucrecord) b on a.jid = b.jid where "
                                   "(b.nickname like ? or b.namePY like ?) ORDER BY a.time DESC"),
                    { QStringLiteral("%12%"), QStringLiteral("%12%") });
        });
    reportTimes("searchLatestContacts (contacts and rooms)",
                formatted("searchLatestContacts / bare LIKE SELECT, %s rows, time",
                          groupedCount(contactCount + roomCount).c_str()),
                search);

    return 0;
}
