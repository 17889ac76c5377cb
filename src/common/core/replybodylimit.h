#pragma once

#include <QtGlobal>

class QNetworkReply;

// The one bound on what a reply's body may hold, for every reader of reply
// bodies: a reply that announces or has received more than its bound is
// aborted and marked, so that no server can fill the process's memory, and
// what a client reads at the end is never more than the bound.
namespace ReplyBodyLimit {

// A JSON answer of the service: the largest it gives, the roster of a
// 50,000-member company, stays below 10 MB.
constexpr qint64 kJsonReplyBytes = 32 * 1024 * 1024;
// A body a client only counts or logs (a redirect's page, an error page, an
// upload's acknowledgement with its object key): nothing more in it is read.
constexpr qint64 kUnreadReplyBytes = 64 * 1024;

// The bool property set on a reply cut off for its size.
extern const char *const kExceededProperty;

// Aborts `reply` once it announces or has received more than `maxBytes`,
// marked with kExceededProperty. The reply's read buffer is held just past
// the bound too: Qt's network thread otherwise reads on ahead of the bound's
// check, and what it has passed on but no one has looked at yet sits in
// memory, however far past the bound.
void apply(QNetworkReply *reply, qint64 maxBytes);
// Whether `reply` was cut off, or announces more than `maxBytes`.
bool isExceeded(const QNetworkReply *reply, qint64 maxBytes);

} // namespace ReplyBodyLimit
