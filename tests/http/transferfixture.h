#pragma once

// What the file-transfer tests share: the service stand-in with an object
// store, a sandbox folder, and one transfer run to its end.
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "transfer/chttpfunnew.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace TransferTest {

// The suffixes of a download's temporary file and of its resume record.
constexpr char kTmp[] = ".tmp";
constexpr char kCfg[] = ".tmp.cfg";

using Hook = std::function<void(CHttpFunNew *)>;

// Everything one transfer gave.
struct Run
{
    QList<HttpResponseData> results;
    QList<QPair<qint64, qint64>> progress;
    bool ended = false; // one result, then client, sessions and replies gone

    HttpResponseData result() const { return results.value(0); }
};

class Fixture
{
public:
    bool start(QString *error)
    {
        if (!m_environment.start(error))
            return false;
        m_environment.setEnvironmentType(2);
        return true;
    }

    // Before every case: the routes and the log emptied, a new store and sandbox.
    void reset()
    {
        m_environment.setEnvironmentType(2);
        service().releaseGate();
        service().clearReplies();
        service().clearLog();
        m_sandbox = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<FakeObjectStore>(m_sandbox->filePath(QStringLiteral("store")),
                                                    centreHost());
        m_store->install(&service());
        QDir(m_sandbox->path()).mkpath(QStringLiteral("files"));
    }

    FakeService &service() { return m_environment.service(); }
    FakeObjectStore &store() { return *m_store; }
    QString centreHost() const { return QUrl(getUrlCenterImUploadFile()).host(); }
    QString storageHost() const { return m_store->storageHost(); }
    // A path in the sandbox's files folder.
    QString path(const QString &name) const
    {
        return m_sandbox->filePath(QStringLiteral("files/") + name);
    }

    // Every download is sent on to `path` on the storage host, which answers
    // `reply` in place of the store.
    void answerDownloadsWith(const FakeReply &reply, const QString &path = QStringLiteral("/answer"))
    {
        service().setReply(storageHost(), path, reply);
        service().removeReply(centreHost(), QStringLiteral("/center/im/downloadObject.do"));
        service().setReply(centreHost(), QStringLiteral("/center/im/downloadObject.do"),
                           FakeReply().setStatus(302).addHeader(
                               "Location", "https://" + storageHost().toUtf8() + path.toUtf8()
                                   + "?VESSAAccessKeyId=1"));
    }

    QList<FakeRequest> centreRequests(const QString &path = QString())
    {
        return service().requests(centreHost(), path);
    }
    QList<FakeRequest> storageRequests() { return service().requests(storageHost()); }

    // Runs one transfer to its end: `before` runs before startRequest, `after`
    // right after it (while the client is surely alive).
    Run run(const HttpTransferRequest &request, const Hook &before = {}, const Hook &after = {})
    {
        Run outcome;
        QPointer<CHttpFunNew> client = new CHttpFunNew;
        QObject::connect(
            client, &CHttpFunNew::signal_httpRequestFinished, client,
            [&outcome](const HttpResponseData &data) { outcome.results.append(data); });
        QObject::connect(client, &CHttpFunNew::signal_httpProgress, client,
                         [&outcome](const QString &, qlonglong done, qlonglong total) {
                             outcome.progress.append({ done, total });
                         });
        if (before)
            before(client);
        client->startRequest(request);
        if (after)
            after(client);
        [&] { WAIT_VERIFY(client.isNull()); }();
        [&] { WAIT_COMPARE(HttpTestKit::liveReplies(), 0); }();
        // Anything late would arrive within a few turns of the loop.
        QTest::qWait(20);
        outcome.ended = client.isNull() && outcome.results.size() == 1;
        return outcome;
    }

    static QByteArray randomBytes(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(quint32(size) * 2654435761u);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(generator.generate() & 0xff);
        return bytes;
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QString sha1Of(const QByteArray &bytes)
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    }

    static QString fileSha1(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(&file);
        return QString::fromLatin1(hash.result().toHex());
    }

    static QString cfgValue(const QString &cfgPath, const QString &key)
    {
        QSettings settings(cfgPath, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        return settings.value(key).toString();
    }

    // The request sessions the client holds so far (the first step's and
    // those of the steps made until now).
    static QList<CHttpSession *> sessions(CHttpFunNew *client)
    {
        return client->findChildren<CHttpSession *>();
    }

private:
    HttpTestKit::Environment m_environment;
    std::unique_ptr<QTemporaryDir> m_sandbox;
    std::unique_ptr<FakeObjectStore> m_store;
};

inline HttpTransferRequest request(int type, const QString &localPath, const QString &fileName,
                                   const QString &objectId = QString())
{
    HttpTransferRequest request;
    request.setType(type);
    if (type == 16)
        request.url = getUrlCenterImUploadEmojiFile();
    request.localPath = localPath;
    request.fileName = fileName;
    request.objectId = objectId;
    request.transferId = QStringLiteral("T-%1").arg(type);
    request.requestKind = 40 + type;
    request.context1 = QStringLiteral("c1");
    request.context2 = QStringLiteral("c2");
    request.userId = QStringLiteral("u1");
    request.sender = QStringLiteral("u1");
    request.receiver = QStringLiteral("g1");
    request.cloudUserId = QStringLiteral("cu1");
    request.folderId = QStringLiteral("f1");
    request.sessionId = QStringLiteral("s1");
    request.sequence = QStringLiteral("9");
    return request;
}

} // namespace TransferTest
