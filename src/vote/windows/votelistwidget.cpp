/*
 * Builds a column of vote cards and keeps it in two places at once: the layout holds the order on
 * screen, and m_cards finds a card by its vote id. addVotes() fills both and connects each card's
 * reports to the slots here, which answer with signals for the window. Whatever adds or removes a
 * card has to change both.
 */
#include "windows/votelistwidget.h"

#include "card/voteinfowidget.h"
#include "core/commonfun.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

VoteListWidget::VoteListWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VoteListWidget"));
    resize(CommonFun::scaleByDpi(494), CommonFun::scaleByDpi(240));
    auto *listLayout = new QVBoxLayout(this);
    listLayout->setObjectName(QStringLiteral("voteListWidgetLayout"));
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto *topLayout = new QHBoxLayout;
    topLayout->setObjectName(QStringLiteral("topLayout"));
    topLayout->setSpacing(0);
    m_pVoteListLayout = new QVBoxLayout;
    m_pVoteListLayout->setObjectName(QStringLiteral("voteListLayout"));
    m_pVoteListLayout->setSpacing(CommonFun::scaleByDpi(12));
    m_pVoteListLayout->setContentsMargins(CommonFun::scaleByDpi(20), CommonFun::scaleByDpi(20), 0,
                                          CommonFun::scaleByDpi(20));
    topLayout->addLayout(m_pVoteListLayout);
    topLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    listLayout->addLayout(topLayout);
    listLayout->addItem(new QSpacerItem(20, 197, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

int VoteListWidget::addVotes(const QList<VoteInfoData> &votes)
{
    for (const VoteInfoData &vote : votes) {
        auto *card = new VoteInfoWidget;
        card->setVoteInfo(vote);
        card->setHostWindowType(0);
        m_pVoteListLayout->addWidget(card);
        m_cards.insert(vote.voteId, card);
        connect(card, &VoteInfoWidget::signal_deleteVote, this, &VoteListWidget::slot_deleteVote);
        connect(card, &VoteInfoWidget::signal_deleteVoteFailed, this,
                &VoteListWidget::slot_deleteVoteFailed);
        connect(card, &VoteInfoWidget::signal_voteFailed, this, &VoteListWidget::slot_voteFailed);
    }
    return votes.size();
}

void VoteListWidget::clearVotes()
{
    m_cards.clear();
    while (QLayoutItem *item = m_pVoteListLayout->takeAt(0)) {
        // A layout item does not own its widget, so the card and the item are deleted separately.
        delete item->widget();
        delete item;
    }
}

void VoteListWidget::expandVote(const QString &voteId)
{
    // value() gives null for an id that has no card, and the call then does nothing.
    if (VoteInfoWidget *card = m_cards.value(voteId))
        card->expand();
}

QList<VoteInfoWidget *> VoteListWidget::cards() const
{
    QList<VoteInfoWidget *> list;
    // Walks the layout, since the map would give the cards sorted by vote id.
    for (int index = 0; index < m_pVoteListLayout->count(); ++index) {
        if (auto *card = qobject_cast<VoteInfoWidget *>(m_pVoteListLayout->itemAt(index)->widget()))
            list << card;
    }
    return list;
}

void VoteListWidget::slot_deleteVote(QString strVoteId)
{
    if (VoteInfoWidget *card = m_cards.value(strVoteId)) {
        m_pVoteListLayout->removeWidget(card);
        card->hide();
        // The report comes from the card itself, whose code is still running below this call, so
        // it must not be deleted at once.
        card->deleteLater();
        // Removed before the signal, so that a receiver already sees the smaller count.
        m_cards.remove(strVoteId);
        emit signal_removeVoteSuccess();
    }
    if (m_cards.isEmpty())
        emit signal_removedAllVote();
}

void VoteListWidget::slot_deleteVoteFailed(QString strVoteId, int nStatusCode)
{
    // A report about a card that has left the column is dropped.
    if (m_cards.contains(strVoteId))
        emit signal_removeVoteFailed(nStatusCode);
}

void VoteListWidget::slot_voteFailed(QString strVoteId, int nStatusCode)
{
    if (m_cards.contains(strVoteId))
        emit signal_voteFailed(nStatusCode);
}
