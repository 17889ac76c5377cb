#pragma once

#include "appcentersignals.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "log/clogmanger.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitorwatch.h"
#include "testenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMetaMethod>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

// For every signal a client emits, the business errors the monitor held
// waiting for upload at that moment, so a test sees which came first.
class ErrorsAtSignals : public QObject
{
public:
    explicit ErrorsAtSignals(QObject *client)
    {
        const QMetaObject *meta = client->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal
                && !(method.attributes() & QMetaMethod::Cloned))
                QMetaObject::connect(client, i, this, QObject::staticMetaObject.methodCount(),
                                     Qt::DirectConnection);
        }
    }

    QList<int> counts() const { return m_counts; }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        int waiting = 0;
        const auto uploads = CMonitorLoggerAccess::instance()->logger()->pendingUploads();
        for (const UploadItem &upload : uploads)
            waiting += upload.url == getUrlBusinessErrorSDK4Json() ? 1 : 0;
        m_counts.append(waiting);
        return -1;
    }

private:
    QList<int> m_counts;
};

// The service stand-in, the monitor and the log as the application-centre
// tests use them, and one operation run to its end against one kind of reply.
class AppCenterHarness
{
public:
    using Client = CHttpApplicationOperationNew;
    using Start = std::function<void(Client *)>;

    // One kind of reply and what the operation must answer to it.
    struct Outcome
    {
        QString reply; // "json", "status", "drop" or "stall"
        int status = 200;
        QByteArray body;
        QByteArray signal; // as SIGNAL() writes it; empty: nothing is emitted
        QVariantList args; // in the form AppCenterSignals::plain gives
        bool businessError = false;
        bool signalBeforeError = false; // the business error follows the signal
        QString resCode; // of the failed sample
        bool tellsPassport = true; // 302 and 480 reach the passport holder
        int requests = 1;
    };

    bool start(QString *error)
    {
        if (!m_environment.start(error))
            return false;
        m_logPath
            = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
        HttpTestKit::startLog(m_environment.context(), m_logPath);
        return true;
    }

    void init()
    {
        m_environment.setEnvironmentType(2);
        m_environment.holder()->clear();
        m_environment.holder()->setAuthId(QStringLiteral("auth-wb"));
        m_environment.service().clearReplies();
        m_monitor.reset();
        m_environment.service().clearLog();
    }

    // Production hosts from here on, with the monitor and the request log
    // emptied.
    void enterProduction()
    {
        m_environment.setEnvironmentType(0);
        m_monitor.reset();
        m_environment.service().clearLog();
    }

    void cleanup()
    {
        m_environment.service().releaseGate();
        QTRY_VERIFY_WITH_TIMEOUT(m_monitor.idle(), 30000);
    }

    // The business errors handed to the monitor, not yet uploaded, when the
    // last run's client gave its first signal; -1 without a signal.
    int errorsAtFirstSignal() const
    {
        return m_errorsAtSignals ? m_errorsAtSignals->counts().value(0, -1) : -1;
    }

    HttpTestKit::Environment &environment() { return m_environment; }
    FakeService &service() { return m_environment.service(); }
    MonitorWatch &monitor() { return m_monitor; }
    QString logPath() const { return m_logPath; }

    void script(const QString &url, const FakeReply &reply)
    {
        service().setReply(QUrl(url).host(), QUrl(url).path(), reply);
    }
    void queue(const QString &url, const FakeReply &reply)
    {
        service().queueReply(QUrl(url).host(), QUrl(url).path(), reply);
    }
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return service().requests(QUrl(url).host(), QUrl(url).path());
    }

    // Where the log ends now; counting from there sees only later lines.
    qint64 logMark() const
    {
        CLogManger::instance()->flush();
        return QFileInfo(m_logPath).size();
    }

    // How often `text` stands in the log, from `from` (a mark) on. The hostile
    // rows leave megabytes in the log: later checks count from a mark rather
    // than reading all of it at every poll.
    int logCount(const QString &text, qint64 from = 0) const
    {
        CLogManger::instance()->flush();
        QFile file(m_logPath);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
            return 0;
        return QString::fromUtf8(file.readAll()).count(text);
    }

    // Starts one operation on a new client and waits until it has given at
    // least `emissions` signals and is gone with its session and replies, and
    // the monitor is idle; the spies keep what it emitted.
    std::unique_ptr<AppCenterSignals::AllSignals> run(const Start &start, int emissions = 1)
    {
        auto *client = new Client;
        auto spies = std::make_unique<AppCenterSignals::AllSignals>(client);
        m_errorsAtSignals = std::make_unique<ErrorsAtSignals>(client);
        const ClientWatch watch(client);
        start(client);
        const bool ended = QTest::qWaitFor(
            [&] {
                return spies->total() >= emissions && watch.allGone()
                    && HttpTestKit::liveReplies() == 0 && m_monitor.idle();
            },
            30000);
        if (!ended)
            QTest::qFail("the client did not end with its result", __FILE__, __LINE__);
        return spies;
    }

    // Scripts `url` with the outcome's reply, runs the operation and checks
    // the one signal, the requests, the sample, the business errors and the
    // passport holder's calls.
    void checkOutcome(const QString &url, const Start &start, const Outcome &outcome)
    {
        if (outcome.reply == QLatin1String("json"))
            script(url, FakeReply::json(outcome.body));
        else if (outcome.reply == QLatin1String("status"))
            script(url, FakeReply().setStatus(outcome.status).setBody(outcome.body));
        else if (outcome.reply == QLatin1String("drop"))
            script(url, FakeReply::drop());
        else
            script(url, FakeReply::stall());
        const QString refresh = QStringLiteral("CPassportLoginServer::ManualRefreshAuthID return");
        const QString overdue = QStringLiteral("CPassportLoginServer::UserOverdue return direct.");
        const qint64 mark = logMark();

        const auto spies = run(start, outcome.signal.isEmpty() ? 0 : 1);
        if (QTest::currentTestFailed())
            return;
        if (outcome.signal.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(spies->total(), 0);
        } else {
            QCOMPARE(spies->total(), 1);
            QCOMPARE(spies->count(outcome.signal), 1);
            QCOMPARE(spies->args(outcome.signal), outcome.args);
        }
        // Qt's network layer sends a request again itself when the
        // connection closes before any answer.
        if (outcome.reply != QLatin1String("drop"))
            QCOMPARE(requestsTo(url).size(), outcome.requests);

        const QList<QJsonObject> errors = m_monitor.businessErrors();
        QCOMPARE(errors.size(), outcome.businessError ? 1 : 0);
        if (outcome.businessError) {
            QCOMPARE(errors.at(0).value("errorCode").toString(),
                     QStringLiteral("lumex-workBench-20001"));
            QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("workBench"));
            QCOMPARE(errors.at(0).value("errorInterface").toString(), url);
            QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(outcome.body));
            if (!outcome.signal.isEmpty())
                QCOMPARE(errorsAtFirstSignal(), outcome.signalBeforeError ? 0 : 1);
        }
        const QList<MonitorWatch::Sample> samples = m_monitor.samples();
        QCOMPARE(samples.size(), outcome.requests);
        const int status = outcome.reply == QLatin1String("json") ? 200
            : outcome.reply == QLatin1String("status")            ? outcome.status
                                                                  : 0;
        QCOMPARE(samples.last().status, status ? QString::number(status) : QString());
        if (!outcome.resCode.isEmpty()) {
            const QList<QMap<QString, QString>> failed = m_monitor.failedSamples();
            QCOMPARE(failed.size(), outcome.requests);
            QCOMPARE(failed.last().value("ResCode"), outcome.resCode);
        }
        const bool told = outcome.tellsPassport && outcome.reply == QLatin1String("status");
        QTRY_COMPARE_WITH_TIMEOUT(logCount(refresh, mark), told && status == 302 ? 1 : 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(logCount(overdue, mark), told && status == 480 ? 1 : 0, 10000);
    }

private:
    HttpTestKit::Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
    QString m_logPath;
    std::unique_ptr<ErrorsAtSignals> m_errorsAtSignals;
};

using AppCenterClient = AppCenterHarness::Client;
using AppCenterOutcome = AppCenterHarness::Outcome;

// The picture of a record that has no icon of its own.
inline const QString kPublicPortrait
    = QStringLiteral("Resources/images/FriendDetail/ic_portrait_public.png");

// The replies every operation is tried with: a rows function adds one row per
// outcome of an operation.
namespace AppCenterOutcomes {

using Outcome = AppCenterHarness::Outcome;

// The rows that do not depend on the body: 302, 480, 500, a dropped
// connection and a stall past the (scaled) 10 s, each failing with
// `failure`; `statusErrors` when statuses report a business error,
// `timeOutErrors` when the time-out does.
inline QList<QPair<QString, Outcome>>
statusRows(const QByteArray &signal, const QVariantList &failure, bool statusErrors,
           bool tellsPassport = true, bool timeOutErrors = false, bool signalBeforeError = false)
{
    QList<QPair<QString, Outcome>> rows;
    const auto add = [&](const QString &name, const QString &reply, int status,
                         const QByteArray &body, bool businessError) {
        Outcome outcome;
        outcome.reply = reply;
        outcome.status = status;
        outcome.body = body;
        outcome.signal = signal;
        outcome.args = failure;
        outcome.businessError = businessError;
        outcome.tellsPassport = tellsPassport;
        // A time-out answers at once; the aborted reply's error comes after.
        outcome.signalBeforeError = signalBeforeError || reply == QLatin1String("stall");
        rows.append({ name, outcome });
    };
    add("302", "status", 302, "moved", statusErrors);
    add("480", "status", 480, "expired", statusErrors && !tellsPassport);
    add("500", "status", 500, "busy", statusErrors);
    add("dropped", "drop", 0, QByteArray(), statusErrors);
    add("stalled", "stall", 0, QByteArray(), timeOutErrors);
    return rows;
}

} // namespace AppCenterOutcomes

Q_DECLARE_METATYPE(AppCenterHarness::Outcome)
