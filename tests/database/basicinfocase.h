#pragma once

// What the tests of the contact, room, session and file tables share: a
// signed-in user with a fresh basicInfo.db in the case's directory, and the
// file's change counter.
#include "core/db.h"
#include "dbtestkit.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace BasicInfoCase {

// Signs in "u1" and opens (creating) its basicInfo.db.
inline std::unique_ptr<DBTestKit::Environment> open(const QString &caseName)
{
    auto env = std::make_unique<DBTestKit::Environment>();
    const QString root = TestSupport::makeCaseDir(caseName);
    env->signIn(QStringLiteral("u1"), root);
    if (!QDir().mkpath(env->userDir()) || !DB::openDB(QStringLiteral("u1"), root, true))
        return nullptr;
    return env;
}

// The file change counter of the database header (bytes 24 to 27): one step
// per committed write transaction.
inline quint32 changeCounter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(28);
    if (header.size() < 28)
        return 0;
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(header.constData()) + 24);
}

// Runs SQL through the sqlite3 shell; false when it failed.
inline bool shell(const QString &path, const QString &sql)
{
    return !DBTestKit::sqlite3(path, sql).isNull();
}

inline QString caseName()
{
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    return QString::fromLatin1(QTest::currentTestFunction())
        + (tag.isEmpty() ? QString() : QLatin1Char('_') + QString::number(qHash(tag)));
}

} // namespace BasicInfoCase

#include <QThread>

#include <functional>

namespace BasicInfoCase {

// Runs `work` on a thread of its own, as the database worker runs the
// writers: with that thread's pooled connection, closed when it ends.
inline void onWriterThread(const std::function<void()> &work)
{
    QThread *thread = QThread::create(work);
    thread->start();
    thread->wait();
    delete thread;
}

} // namespace BasicInfoCase

namespace BasicInfoCase {

// The hostile texts every table's round trips take, as rows of a QString
// column "value"; `table` is the one the injection row tries to drop.
inline void addHostileValueRows(const char *table)
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << QStringLiteral("O'Brien");
    QTest::newRow("double quote") << QStringLiteral("a\"b");
    QTest::newRow("percent") << QStringLiteral("50%");
    QTest::newRow("underscore") << QStringLiteral("a_b");
    QTest::newRow("escape character") << QStringLiteral("x!y");
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("drop table")
        << QStringLiteral("'; DROP TABLE ") + QString::fromLatin1(table) + QStringLiteral("; --");
    QTest::newRow("or 1=1") << QStringLiteral("') OR 1=1 --");
    QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('w'));
    QTest::newRow("CJK") << QStringLiteral("张三的群");
    QTest::newRow("emoji") << QStringLiteral("😀🎉");
}

} // namespace BasicInfoCase
