/*
 * Compares two maps in two passes, first for vanished keys, then for new or altered entries.
 */
#include "apptaskdiff.h"

AppTaskDiff::AppTaskDiff(const QMap<QString, QString> &stored,
                         const QMap<QString, QString> &received)
{
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!received.contains(it.key()))
            m_removed.append(it.key());
    }
    for (auto it = received.cbegin(); it != received.cend(); ++it) {
        const auto old = stored.constFind(it.key());
        // The end test must come first: an iterator at the end has no value to read.
        if (old == stored.cend() || old.value() != it.value())
            m_changed.insert(it.key(), it.value());
    }
}
