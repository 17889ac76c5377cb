#pragma once

#include "core/httpreplyreader.h"
#include "fakeservice.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class AppContext;
class CHttpSession;
class CPassportLoginServer;

// Waits for what the code under test brings about (a client gone, the
// monitor idle, a result); only a failing case waits the whole minute.
#define WAIT_VERIFY(condition) QTRY_VERIFY_WITH_TIMEOUT(condition, 60000)
#define WAIT_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 60000)

// Data columns of the area's tests.
Q_DECLARE_METATYPE(HttpReplyReader::Outcome)

namespace HttpTestKit {

// What the program has at start-up for HTTP: an application context holding a
// passport holder, registered with CommonFun; and FakeService as the proxy for
// http and https, its CA trusted by this process.
class Environment
{
public:
    Environment();
    ~Environment();
    bool start(QString *error);

    AppContext *context() const { return m_context.get(); }
    CPassportLoginServer *holder() const { return m_holder.get(); }
    FakeService &service() { return m_service; }
    // The environment kind endpoints and cookie names follow.
    void setEnvironmentType(int type);

private:
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<CPassportLoginServer> m_holder;
    FakeService m_service;
};

// The hosts of the registry in the current environment kind.
QString passportHost();
QString centerHost();
QUrl url(const QString &scheme, const QString &host, const QString &pathAndQuery);

// One finished() as the owner saw it, read at once.
struct Result
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    bool loginExpired = false;
    QUrl url;
    HttpReplyReader::Outcome outcome = HttpReplyReader::TransferFailure;
    QString readerError;
};

// A stand-in API client: owns one session, reads every reply it is handed
// with the reply reader and deleteLaters it, as the clients do. With
// deleteWhenDone it also deletes itself after the first reply.
class TestClient : public QObject
{
    Q_OBJECT

public:
    explicit TestClient(bool deleteWhenDone = false, QObject *parent = nullptr);
    ~TestClient() override;

    CHttpSession *session() const { return m_session; }
    QList<Result> results() const { return m_results; }
    int finishedCount() const { return m_results.size(); }
    // Runs inside the finished() slot, before the reply is read.
    std::function<void(QNetworkReply *)> onFinished;

signals:
    void replied();

private:
    void handle(QNetworkReply *reply);

    CHttpSession *m_session;
    bool m_deleteWhenDone;
    QList<Result> m_results;
};

// Replies still alive under the session pool's managers.
int liveReplies();

// The path of a URL, as the stand-in keys its routes.
inline QString pathOf(const QString &url)
{
    return QUrl(url).path();
}

// JSON arrays nested `depth` deep.
inline QByteArray nestedArrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The picture the readers give a person who has none.
inline const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");

// The program's log as start-up makes it, writing to `path`. The log front
// end binds to it once, so it serves the rest of the process.
void startLog(AppContext *context, const QString &path);
// Ends the log as the program does at exit, so every entry is in the file,
// and returns the file's lines.
QStringList finishLog(const QString &path);

} // namespace HttpTestKit
