#pragma once

#include "records/feed/voteinfodata.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QVBoxLayout;
class VoteInfoWidget;

// The column of vote cards inside the vote centre. It keeps each card under
// its vote id and passes the cards' delete and failure reports to the window.
class VoteListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VoteListWidget(QWidget *parent = nullptr);

    // Appends one collapsed card per vote; answers the number of cards.
    int addVotes(const QList<VoteInfoData> &votes);
    void clearVotes();
    void expandVote(const QString &voteId);

    VoteInfoWidget *card(const QString &voteId) const { return m_cards.value(voteId); }
    int count() const { return m_cards.size(); }
    // The cards in column order.
    QList<VoteInfoWidget *> cards() const;

signals:
    void signal_removeVoteSuccess();
    void signal_removeVoteFailed(int nStatusCode);
    void signal_removedAllVote();
    void signal_voteFailed(int nStatusCode);

public slots:
    void slot_deleteVote(QString strVoteId);
    void slot_deleteVoteFailed(QString strVoteId, int nStatusCode);
    void slot_voteFailed(QString strVoteId, int nStatusCode);

private:
    QMap<QString, VoteInfoWidget *> m_cards;
    QVBoxLayout *m_pVoteListLayout = nullptr;
};
