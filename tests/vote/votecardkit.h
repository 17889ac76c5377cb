/*
 * Looks up a widget's children by object name and reads their state or text, and turns one vote
 * record into the JSON that would deliver it. The lookups all go through part. On the data side
 * lunch fills a record, voteJson prints it and dataReply wraps that in a successful reply, so a
 * test can change a field of the record and get a reply that agrees with it. No function keeps
 * state between calls.
 */
#pragma once

// What the tests of the vote card and its windows share: the card's parts by
// object name, a vote record filled as the service sends one, a service reply
// of one vote, and a mouse release on a widget.
#include "card/voteinfowidget.h"
#include "records/feed/voteinfodata.h"
#include "votetestkit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

namespace VoteCardKit {

using VoteTestKit::kMe;

// Searches the whole tree below `owner`, not just its direct children. The result is null when no
// child has both that name and type T, so callers check it before use.
template<typename T = QWidget> T *part(const QObject *owner, const char *name)
{
    return owner->findChild<T *>(QLatin1String(name));
}

// Not hidden itself, whether or not a folded parent hides it.
inline bool shown(const QWidget *owner, const char *name)
{
    const QWidget *widget = part(owner, name);
    // A part that does not exist counts as not shown, so false alone does not tell a hidden part
    // from a missing one.
    return widget && !widget->isHidden();
}

// A label is tried first, then a push button. With neither, the result is an empty string, the
// same as for a part without text.
inline QString text(const QObject *owner, const char *name)
{
    if (auto *label = part<QLabel>(owner, name))
        return label->text();
    if (auto *button = part<QPushButton>(owner, name))
        return button->text();
    return QString();
}

// "Lunch", launched by `userId`, under way, two text options.
inline VoteInfoData lunch(const QString &voteId = QStringLiteral("v1"),
                          const QString &userId = QStringLiteral("other"))
{
    VoteInfoData vote
        = VoteTestKit::vote(0, 1,
                            { VoteTestKit::option(QStringLiteral("o1"), QStringLiteral("Noodles"),
                                                  6, QStringLiteral("60")),
                              VoteTestKit::option(QStringLiteral("o2"), QStringLiteral("Rice"), 4,
                                                  QStringLiteral("40")) });
    vote.voteId = voteId;
    vote.userId = userId;
    vote.userName = QStringLiteral("Ann");
    // The ten votes are the options' 6 and 4, hence 60 and 40 percent. Only seven people took
    // part, so some chose both options.
    vote.voteNum = 10;
    vote.partakeNum = 7;
    vote.sharingMode = true;
    // Taken as local time, so the moment depends on the machine's time zone, but shown in local
    // time it reads 9:05:07 everywhere.
    vote.createTime = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)).toMSecsSinceEpoch();
    vote.endTime = QDateTime(QDate(2026, 3, 9), QTime(18, 0, 0)).toMSecsSinceEpoch();
    return vote;
}

// One vote as the service's "data" object carries it.
inline QByteArray voteJson(const VoteInfoData &vote)
{
    QByteArray options;
    for (const VoteOptionItem &option : vote.options) {
        if (!options.isEmpty())
            options += ',';
        // Texts go in unescaped: a quote or backslash would break the JSON, and a marker such as
        // %5 in a title would be filled by a later arg.
        options += QStringLiteral(R"({"title":"%1","objectId":"%2","optionId":"%3",)"
                                  R"("selectNum":%4,"totalPercentage":"%5","optionSelect":%6})")
                       .arg(option.title, option.objectId, option.optionId)
                       .arg(option.selectNum)
                       .arg(option.totalPercentage,
                            option.optionSelect ? QStringLiteral("true") : QStringLiteral("false"))
                       .toUtf8();
    }
    // Each arg call fills the lowest markers left, so the calls must keep the order of the
    // numbers: four strings for %1 to %4, then voteType for %5. The options are joined on
    // afterwards, out of arg's reach.
    return QStringLiteral(R"({"voteId":"%1","voteTitle":"%2","userId":"%3","userName":"%4",)"
                          R"("voteType":%5,"voteStatus":%6,"voteSubType":%7,"voteResType":%8,)"
                          R"("partakeNum":%9,"voteNum":%10,"userSubStatus":%11,"anonYmous":%12,)"
                          R"("sharingMode":%13,"createTime":%14,"endTime":%15,"sublist":[)")
               .arg(vote.voteId, vote.voteTitle, vote.userId, vote.userName)
               .arg(vote.voteType)
               .arg(vote.voteStatus)
               .arg(int(vote.voteSubType))
               .arg(int(vote.voteResType))
               .arg(vote.partakeNum)
               .arg(vote.voteNum)
               .arg(vote.userSubStatus ? QStringLiteral("true") : QStringLiteral("false"),
                    vote.anonYmous ? QStringLiteral("true") : QStringLiteral("false"),
                    vote.sharingMode ? QStringLiteral("true") : QStringLiteral("false"))
               .arg(vote.createTime)
               .arg(vote.endTime)
               .toUtf8()
        + options + "]}";
}

inline QByteArray dataReply(const VoteInfoData &vote)
{
    return "{\"code\":0,\"data\":" + voteJson(vote) + "}";
}

// Sends a release with no press before it. No button is given as still held, as is usual once the
// only one is let go. The event is handled before this returns, so it can live on the stack.
inline void release(QWidget *widget, Qt::MouseButton button, QPoint at = QPoint(5, 5))
{
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace VoteCardKit
