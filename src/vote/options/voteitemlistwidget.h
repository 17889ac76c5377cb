#pragma once

#include "records/feed/voteinfodata.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class VoteItemListWidget;
}
class VoteMsgItemWidget;
class VotePicItemWidget;

// The option area of a vote card: one row per option of a text vote (and of
// a picture vote the user has voted in), three picture tiles a row otherwise.
// It applies the vote's choice rule to the items' clicks and reports the
// chosen option ids, in ascending id order, through signal_optionSelected.
// After a vote, updateOptionList turns it into the result view.
class VoteItemListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VoteItemListWidget(QWidget *parent = nullptr);
    ~VoteItemListWidget() override;

    // 0 the vote centre window, 1 the vote detail window; handed to the rows
    // made afterwards.
    void setHostWindowType(int type);
    void initOptionList(const VoteInfoData &info, bool canVote, bool showResult);
    void updateOptionList(QList<VoteOptionItem> options, int voteNum, bool canViewVoters,
                          QString voteId, QString voteTitle);
    void clearOptionList();

signals:
    void signal_optionSelected(QStringList optionList);

public slots:
    void slot_OptionSelect(QString strOptionId);

private:
    // Whether the rows may offer the voters of their option.
    static bool offersVoters(const VoteInfoData &info);
    void useRowSpacing();
    VoteMsgItemWidget *makeRow(const VoteOptionItem &option, bool showResult, bool canVote,
                               int voteNum, bool canViewVoters, const QString &voteId,
                               bool hasVoted, bool showPicture, const QString &voteTitle);
    template<typename Item> void choose(const QMap<QString, Item *> &items, const QString &id);

    Ui::VoteItemListWidget *ui;
    int m_nVoteType = 0;
    int m_nSelectedCount = 0;
    qint8 m_nVoteSubType = 0;
    QList<VoteOptionItem> m_optionList;
    QMap<QString, VotePicItemWidget *> m_mapPicItems;
    QMap<QString, VoteMsgItemWidget *> m_mapMsgItems;
    bool m_bCanVote = false;
    bool m_bShowResult = false;
    bool m_bAnonymous = false;
    int m_nHostWindowType = 0;
};
