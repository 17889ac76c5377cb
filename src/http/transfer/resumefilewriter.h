#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

// Keeps the ".cfg" resume file of one download up to date on the
// configuration writer's thread without letting writes pile up: a write that
// is still waiting is replaced by the newer state, never queued behind it, so
// at most one write of the file is pending at any time. finish() writes the
// final state on the caller's thread and makes sure no earlier write is
// applied after it.
class ResumeFileWriter
{
public:
    explicit ResumeFileWriter(const QString &path);
    ~ResumeFileWriter();
    ResumeFileWriter(const ResumeFileWriter &) = delete;
    ResumeFileWriter &operator=(const ResumeFileWriter &) = delete;

    QString path() const;
    // Queues `values` (ini keys such as "/FileInfo/TransferedSize").
    void update(const QVariantMap &values);
    // Writes `values` now; later updates are ignored.
    void finish(const QVariantMap &values);
    // Drops what is pending; later updates are ignored (the file is removed).
    void discard();

    // The most writes of one file that were ever waiting at once (for the
    // benchmark; 1 when the writer keeps up or coalesces).
    static int longestQueue();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
