#pragma once

#include "records/feed/votecreatedata.h"
#include "records/feed/voteinfodata.h"

#include <QObject>
#include <QString>

class QWidget;

// Where the kind of a vote launch is named: it decides the form's sharing
// rule and where the new vote is announced.
enum VoteLaunchKind {
    LaunchFromChat = 0,
    LaunchFromCircle = 1,
    LaunchFromVoteCentre = 2,
};

// The one way the rest of the program reaches the vote windows: it opens the
// creation form for a launch, fills the detail window with a vote's details,
// and announces a launched vote where it was launched (a chat card, a
// colleague-circle card, or the vote centre's launched list).
class VoteManager : public QObject
{
    Q_OBJECT

public:
    using LaunchKind = VoteLaunchKind;
    static constexpr LaunchKind LaunchFromChat = ::LaunchFromChat;
    static constexpr LaunchKind LaunchFromCircle = ::LaunchFromCircle;
    static constexpr LaunchKind LaunchFromVoteCentre = ::LaunchFromVoteCentre;

    static VoteManager *instance();

    void launchVote(int launchKind, QWidget *parent);
    void setRoomId(const QString &roomId);
    void getVoteInfo(const QString &voteId, const QString &voteTitle);
    void showVoteCentre();

    int launchKind() const { return m_nLaunchKind; }
    QString roomId() const { return m_strRoomId; }

public slots:
    void slot_launchVoteFinished(bool bSuccess, const QString &strVoteId,
                                 const VoteCreateData &voteData);
    void slot_getVoteInfoFinished(bool bSuccess, QString strVoteId,
                                  const VoteInfoData &voteInfoData, int nStatusCode);

private:
    VoteManager() = default;

    int m_nLaunchKind = 0;
    QString m_strRoomId;
    QString m_strRequestedTitle;
};
