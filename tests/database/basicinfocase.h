#pragma once

// What the tests of the contact, room, session and file tables share: a
// signed-in user with a fresh basicInfo.db in the case's directory, and the
// file's change counter.
#include "db.h"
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
