#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// SlabCore as the file plug-in, when the fixture's "fileTransfer" section
// asks for it (read again at each request, so a test may change it between
// downloads):
//   "fileTransfer": { "content": "text" | "contentBase64": "...", "url": "http://...",
//                     "fail": false, "stall": false, "stepMs": 0 }
// On 4717 (sender, task id, file name, file id, path, size) it writes the
// file at the path it is given, the bytes from the fixture or fetched from
// the URL, and reports to the main program: 4718 (task id, done, total) at
// half and at the end, then 4719 (task id, success, error code). "fail"
// writes nothing and ends with false; "stall" stops after the first report.
// 4292 (task id) stops the task: nothing more is written or reported.
class StandinFileTransfer : public QObject
{
    Q_OBJECT

public:
    using Post = std::function<void(int code, const QByteArray &payload)>;

    StandinFileTransfer(const QString &standinName, Post post, QObject *parent = nullptr);

    // A request the main program sent; other codes are ignored.
    void handle(int code, const QByteArray &payload);

private:
    struct Task
    {
        QString path;
        QByteArray bytes;
        bool fail = false;
        bool stall = false;
        int stepMs = 0;
    };

    void start(const QString &taskId, Task task, const QString &url);
    void halfway(const QString &taskId);
    void finish(const QString &taskId);

    const QString m_standinName;
    Post m_post;
    QHash<QString, Task> m_tasks;
    QNetworkAccessManager *m_network = nullptr;
};
