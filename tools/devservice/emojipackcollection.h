#pragma once

#include "fakereply.h"
#include "fakerequest.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

// The demo user's own emoji packs, as the service keeps them: the listing of
// the own packs follows the adds and removals served so far, newest first,
// where a canned reply would list every pack as added. The listing of all
// packs, the packs' details and the add and remove answers themselves come
// from the replies file; this only filters the one and counts the others.
class EmojiPackCollection
{
public:
    // How the replies file answers a request of the same route.
    using FileAnswer = std::function<FakeReply(const FakeRequest &request)>;

    static bool isListPath(const QString &path);
    static bool isAddPath(const QString &path);
    static bool isRemovePath(const QString &path);

    // Each runs on the service's thread; the collection may be shared by
    // the three routes' responders.
    FakeReply answerList(const FakeRequest &request, const FileAnswer &fromFile);
    FakeReply answerAdd(const FakeRequest &request, const FileAnswer &fromFile);
    FakeReply answerRemove(const FakeRequest &request, const FileAnswer &fromFile);

private:
    // The file's answer with the collection's version, once the change was
    // accepted (status 200, "code" 0) and applied by `change`.
    FakeReply answerChange(const FakeRequest &request, const FileAnswer &fromFile,
                           const std::function<void(const QString &packId)> &change);

    std::mutex m_mutex;
    QStringList m_own;
    qint64 m_version = 1;
};
