#pragma once

// What the voters window tests share: voters, their pages as the service
// answers them, the stand-ins' answers about contacts (4157, 4339), the
// request fields the service saw, and the window in a plain host widget.
#include "fakereply.h"
#include "fakerequest.h"
#include "records/feed/voteoptionselectinfo.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

class QStandardItemModel;
class QTableView;
class VoteOptionDetail;

namespace VotersKit {

// Jids the contact stand-in knows: a head picture on disk, two without one,
// and one whose picture the chat core fetches itself (4339 true).
extern const QString kHasHead;
extern const QString kMissingA;
extern const QString kMissingB;
extern const QString kKnownElsewhere;
extern const QString kMyself;
constexpr int kMissingAVersion = 7;
constexpr int kMissingBVersion = 8;

// Voters "p00000", "p00001", ... from `from`, voting a minute apart from `start`.
QList<VoteOptionSelectInfo> voters(int count, int from = 0, qint64 start = 1735808400000);
VoteOptionSelectInfo voter(const QString &userId, const QString &name, qint64 subTime);
// A page as the service answers it.
FakeReply page(const QList<VoteOptionSelectInfo> &voters);
QString votersHost();
QString votersPath();
QHash<QString, QString> fieldsOf(const FakeRequest &request);

// The TalkCore answers: `headPicture` is the file kHasHead's record names.
QJsonObject standinFixture(const QString &headPicture);

// The window inside a 600 x 400 host, both shown.
struct Hosted
{
    Hosted();
    ~Hosted();
    QWidget host;
    VoteOptionDetail *window;
    QTableView *table() const;
    QStandardItemModel *model() const;
    // Scrolls the list to its bottom as the user does.
    void scrollToBottom();
};

} // namespace VotersKit
