#include "transfer/resumefilewriter.h"

#include "settings/cmodifyconfigfile.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> g_longestQueue { 0 };

constexpr int kIniFormat = 1;

} // namespace

struct ResumeFileWriter::State
{
    QString path;
    QMutex mutex; // guards pending, scheduled and closed
    QMutex fileMutex; // held while the file is written
    QVariantMap pending;
    bool scheduled = false;
    bool closed = false;

    // Runs on the writer's thread: applies the newest state, if still wanted.
    void applyPending()
    {
        QMutexLocker fileLock(&fileMutex);
        QVariantMap values;
        {
            QMutexLocker lock(&mutex);
            scheduled = false;
            if (closed)
                return;
            values.swap(pending);
        }
        if (!values.isEmpty())
            CModifyConfigFile::applyConfigValues(path, values, kIniFormat);
    }
};

ResumeFileWriter::ResumeFileWriter(const QString &path)
    : m_state(std::make_shared<State>())
{
    m_state->path = path;
}

ResumeFileWriter::~ResumeFileWriter()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->closed = true;
}

QString ResumeFileWriter::path() const
{
    return m_state->path;
}

void ResumeFileWriter::update(const QVariantMap &values)
{
    CModifyConfigFile *writer = CModifyConfigFile::instance();
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->closed)
            return;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_state->pending.insert(it.key(), it.value());
        if (m_state->scheduled)
            return; // the waiting write takes the newer values
        if (writer)
            m_state->scheduled = true;
    }
    if (!writer) {
        m_state->applyPending();
        return;
    }
    g_longestQueue = std::max(g_longestQueue.load(), 1);
    std::shared_ptr<State> state = m_state;
    QMetaObject::invokeMethod(
        writer, [state] { state->applyPending(); }, Qt::QueuedConnection);
}

void ResumeFileWriter::finish(const QVariantMap &values)
{
    QMutexLocker fileLock(&m_state->fileMutex);
    QVariantMap all;
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->closed)
            return;
        m_state->closed = true;
        all.swap(m_state->pending);
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        all.insert(it.key(), it.value());
    CModifyConfigFile::applyConfigValues(m_state->path, all, kIniFormat);
}

void ResumeFileWriter::discard()
{
    QMutexLocker fileLock(&m_state->fileMutex);
    QMutexLocker lock(&m_state->mutex);
    m_state->closed = true;
    m_state->pending.clear();
}

int ResumeFileWriter::longestQueue()
{
    return g_longestQueue.load();
}
