#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

// Keeps three caches from growing without bound, once per program run: the
// user's head pictures (past 200 MiB, all but the newest 2000), the user's
// colleague-circle files (past 200 MiB, all but the last 2000 of the walk)
// and the downloaded updates (all but the newest 2). Files on the exclusion
// list (full paths or bare names: what the chat panel still shows) are never
// counted or deleted. The folders are taken when the worker is made; it
// deletes itself after its run.
class ClearRes : public QThread
{
    Q_OBJECT

public:
    static constexpr qint64 kSizeLimit = 209715200;
    static constexpr int kCacheKeep = 2000;
    static constexpr int kUpdateKeep = 2;

    explicit ClearRes(QObject *parent = nullptr);

    // Before start(); read only by the thread afterwards.
    void setExcludeList(const QStringList &excluded);

public slots:
    void slot_threadFinished();

protected:
    void run() override;

private:
    QStringList m_excluded;
    QString m_headImageDir;
    QString m_dynamicDir;
    QString m_updateDir;
};
