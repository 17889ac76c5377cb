#pragma once

// What the tests of the chat message tables share: a signed-in user with a
// fresh localDataNew.db opened by the real opener, rows read back on a
// connection of their own, and message records to store.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbsql.h"
#include "dbtestkit.h"
#include "messages/dbmessage.h"
#include "messages/dbmessagelayout.h"
#include "messages/dbmessagerow.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"
#include "settings/usersettingdata.h"
#include "testenvironment.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace MessageCase {

// The account and the chat most cases write to.
const QString kUser = QStringLiteral("u1");
const QString kChat = QStringLiteral("c1");

// Signs `userId` in under `root` and opens its localDataNew.db.
inline std::unique_ptr<DBTestKit::Environment> open(const QString &root,
                                                    const QString &userId = QStringLiteral("u1"))
{
    auto env = std::make_unique<DBTestKit::Environment>();
    DBTestKit::LogCapture::start(env->context());
    env->signIn(userId, root);
    env->makePool();
    DBMsgRecord::initOpenMsgDataBase(env->userDir());
    if (!env->context()->getMessageDb())
        return nullptr;
    return env;
}

inline QString caseDir()
{
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    return TestSupport::makeCaseDir(
        QString::fromLatin1(QTest::currentTestFunction())
        + (tag.isEmpty() ? QString() : QLatin1Char('_') + QString::number(qHash(tag))));
}

inline QString messagePath(const DBTestKit::Environment &env)
{
    return env.settings()->strLocalDataDb;
}

// How msgrecord names a chat of the user.
inline QString pairId(const QString &userId, const QString &chatId)
{
    return CommonFun::toFullJid(userId) + CommonFun::toFullJid(chatId);
}

// The rows of one statement on a connection of its own, columns as text
// joined by "|" (NULL as "NULL").
inline QStringList query(const QString &path, const QString &sql, const QVariantList &values = {})
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("messagecase-%1").arg(counter.fetchAndAddRelaxed(1));
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery select(db);
            select.prepare(sql);
            for (const QVariant &value : values)
                select.addBindValue(value);
            if (!select.exec())
                rows << QStringLiteral("error: ") + select.lastError().text();
            while (select.next()) {
                QStringList columns;
                for (int i = 0; i < select.record().count(); ++i)
                    columns << (select.value(i).isNull() ? QStringLiteral("NULL")
                                                         : select.value(i).toString());
                rows << columns.join(QLatin1Char('|'));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

inline bool execute(const QString &path, const QString &sql, const QVariantList &values = {})
{
    const QStringList result = query(path, sql, values);
    return result.isEmpty() || !result.first().startsWith(QLatin1String("error: "));
}

// A text message of a chat.
inline DBMessageSave message(const QString &chatId, const QString &rowId, const QString &messageId,
                             const QString &sequence = QString())
{
    DBMessageSave record;
    record.id = rowId;
    record.messageid = messageId;
    record.unique_jid = chatId;
    record.jid = chatId;
    record.sender = QStringLiteral("u1");
    record.message_type = 1;
    record.content = QStringLiteral("text of ") + messageId;
    record.time = QStringLiteral("2026-01-05 09:00:00");
    record.ztime = QStringLiteral("2026-01-05 09:00:00.000");
    record.sequenceId = sequence;
    return record;
}

// Runs `work` on a thread of its own, as the message worker runs the
// writers: with that thread's pooled connection.
inline void onWriterThread(const std::function<void()> &work)
{
    QThread *thread = QThread::create(work);
    thread->start();
    thread->wait();
    delete thread;
}

#define MEMBER(member) DBMessageMember(#member, &DBMessageSave::member)

// Every member whose column depends on the message type.
inline const QList<DBMessageMember> &typedMembers()
{
    static const QList<DBMessageMember> members {
        MEMBER(typeText1),  MEMBER(typeText2),  MEMBER(typeText3),  MEMBER(typeText4),
        MEMBER(atlistAlt),  MEMBER(typeText5),  MEMBER(typeText6),  MEMBER(typeText7),
        MEMBER(typeText8),  MEMBER(typeText9),  MEMBER(typeText10), MEMBER(typeText11),
        MEMBER(typeText12), MEMBER(typeText13), MEMBER(typeText14), MEMBER(videoRotate),
        MEMBER(typeText15), MEMBER(atlist),     MEMBER(typeValue1), MEMBER(typeText16),
        MEMBER(typeValue2), MEMBER(typeText17), MEMBER(typeText18), MEMBER(typeText19),
        MEMBER(typeText20), MEMBER(typeValue3), MEMBER(typeValue4), MEMBER(rowText),
    };
    return members;
}

#undef MEMBER

// A record of `type` whose every member holds a value of its own: a typed
// text member its name followed by "-v", a typed number from 11 on.
inline DBMessageSave distinctRecord(int type, const QString &chatId)
{
    DBMessageSave record;
    record.message_flag = QStringLiteral("flag");
    record.jid = QStringLiteral("jid");
    record.unique_jid = chatId;
    record.content = QStringLiteral("content");
    record.true_content = QStringLiteral("true content");
    record.sender = QStringLiteral("sender");
    record.time = QStringLiteral("2026-01-05 09:00:00");
    record.ztime = QStringLiteral("2026-01-05 09:00:00.123");
    record.title_color = QStringLiteral("color");
    record.id = QStringLiteral("row%1").arg(type);
    record.message_type = type;
    record.messageid = QStringLiteral("msg%1").arg(type);
    record.receivetime = QStringLiteral("received");
    record.readed = 1;
    record.senderJid = QStringLiteral("senderjid");
    record.msgStatus = QStringLiteral("status");
    record.burnFlag = QStringLiteral("T");
    record.sequenceId = QString::number(1000 + type);
    record.picSubDir = QStringLiteral("sub");
    record.bIsSecurity = true;
    int number = 11;
    for (const DBMessageMember &member : typedMembers())
        member.assign(record,
                      QByteArray(member.name()).startsWith("typeValue")
                          ? QString::number(number++)
                          : QString::fromLatin1(member.name()) + QStringLiteral("-v"));
    return record;
}

// A row of `table` (its name without quotes) read on a connection of its own
// through the store's row reader; id "not found" without one.
inline DBMessageSave readBack(const QString &path, const QString &table, const QString &rowId)
{
    DBMessageSave record;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("readback"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.prepare(g_strSelectMessage + DBSql::quoteIdentifier(table)
                      + QStringLiteral(" WHERE id = ?"));
        query.addBindValue(rowId);
        if (query.exec() && query.next())
            record = readMessageSaveFromQuery(query);
        else
            record.id = QStringLiteral("not found");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("readback"));
    return record;
}

// How many traced statements start with `start`.
inline int countOf(const QStringList &statements, const QString &start)
{
    int count = 0;
    for (const QString &statement : statements)
        count += statement.startsWith(start) ? 1 : 0;
    return count;
}

} // namespace MessageCase
