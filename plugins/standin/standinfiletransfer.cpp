/*
 * Plays out a download in steps: handle takes the request, start gets the bytes ready, halfway
 * sends the first report, and finish writes the file and ends the task. The steps pass on only the
 * task id and look it up in m_tasks again, so a 4292 ends the chain just by removing the entry.
 * Timers and the network reply drive halfway and finish from the event loop, even when stepMs is
 * 0.
 */
#include "standinfiletransfer.h"

#include "core/storedbody.h"
#include "standinfixture.h"

#include <QDataStream>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// Writes the values in argument order, each as wide as its type: a count has to be passed as
// qint64, since a plain int would take 4 bytes instead of 8.
template<typename... Values> QByteArray fileTransferPayload(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}

} // namespace

StandinFileTransfer::StandinFileTransfer(const QString &standinName, Post post, QObject *parent)
    : QObject(parent)
    , m_standinName(standinName)
    , m_post(std::move(post))
{ }

void StandinFileTransfer::handle(int code, const QByteArray &payload)
{
    QDataStream in(payload);
    if (code == 4292) {
        QString taskId;
        in >> taskId;
        m_tasks.remove(taskId);
        return;
    }
    if (code != 4717)
        return;
    const QJsonObject settings = StandinFixture::load(m_standinName).fileTransfer();
    if (settings.isEmpty())
        return;
    QString sender, taskId, fileName, fileId, path;
    qint64 size = 0;
    in >> sender >> taskId >> fileName >> fileId >> path >> size;
    // The size is read only for this check; the reports count the bytes actually served. An id
    // still in m_tasks is refused, as it would replace an entry whose steps are pending.
    if (in.status() != QDataStream::Ok || taskId.isEmpty() || path.isEmpty()
        || m_tasks.contains(taskId)) {
        qWarning("standin %s: a download request it cannot follow", qPrintable(m_standinName));
        return;
    }
    Task task;
    task.path = path;
    task.fail = settings.value(QLatin1String("fail")).toBool();
    task.stall = settings.value(QLatin1String("stall")).toBool();
    task.stepMs = qMax(0, settings.value(QLatin1String("stepMs")).toInt());
    const QString base64 = settings.value(QLatin1String("contentBase64")).toString();
    // A filled contentBase64 wins over content.
    task.bytes = !base64.isEmpty()
        ? QByteArray::fromBase64(base64.toLatin1())
        : settings.value(QLatin1String("content")).toString().toUtf8();
    start(taskId, task, settings.value(QLatin1String("url")).toString());
}

void StandinFileTransfer::start(const QString &taskId, Task task, const QString &url)
{
    m_tasks.insert(taskId, task);
    if (url.isEmpty() || task.fail) {
        QTimer::singleShot(task.stepMs, this, [this, taskId] { halfway(taskId); });
        return;
    }
    // Through the program's proxy settings, as the real plug-in's transfers go.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request((QUrl(url)));
    askForStoredBody(&request);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, taskId] {
        reply->deleteLater();
        const auto found = m_tasks.find(taskId);
        if (found == m_tasks.end())
            return;
        if (reply->error() != QNetworkReply::NoError) {
            qWarning("standin %s: the file's address failed: %s", qPrintable(m_standinName),
                     qPrintable(reply->errorString()));
            // The failed fetch still goes through halfway, so the main program gets its reports in
            // the usual order.
            found->fail = true;
        } else {
            found->bytes = reply->readAll();
        }
        halfway(taskId);
    });
}

void StandinFileTransfer::halfway(const QString &taskId)
{
    const auto found = m_tasks.constFind(taskId);
    if (found == m_tasks.constEnd())
        return;
    const qint64 total = found->bytes.size();
    m_post(4718, fileTransferPayload(taskId, total / 2, total));
    // A stalled entry stays in m_tasks, so its id is refused until a 4292 removes it.
    if (found->stall)
        return;
    QTimer::singleShot(found->stepMs, this, [this, taskId] { finish(taskId); });
}

void StandinFileTransfer::finish(const QString &taskId)
{
    const auto found = m_tasks.constFind(taskId);
    if (found == m_tasks.constEnd())
        return;
    // Copied first, because the erase destroys the entry.
    const Task task = found.value();
    m_tasks.erase(found);
    QString error = task.fail ? QStringLiteral("E_FIXTURE") : QString();
    if (error.isEmpty()) {
        QFile file(task.path);
        if (!file.open(QIODevice::WriteOnly) || file.write(task.bytes) != task.bytes.size())
            error = QStringLiteral("E_WRITE");
    }
    const qint64 total = task.bytes.size();
    // With 5 bytes a good end reports 5 of 5, while a failed one repeats the 2 of 5 from halfway.
    m_post(4718, fileTransferPayload(taskId, error.isEmpty() ? total : total / 2, total));
    m_post(4719, fileTransferPayload(taskId, error.isEmpty(), error));
}
