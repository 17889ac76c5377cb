/*
 * Lays out a vote's options in a grid and turns clicks on them into a list of chosen ids.
 * initOptionList builds rows or picture tiles from the vote record and files each under its option
 * id; their clicks come back through slot_OptionSelect to choose, which marks the items and emits
 * the result. updateOptionList then refreshes the rows in place or replaces the tiles with result
 * rows. Run clearOptionList before building a list anew: initOptionList only adds to the grid, and
 * clearOptionList is where the count of chosen items goes back to 0.
 */
#include "options/voteitemlistwidget.h"

#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "log/clogmanger.h"
#include "options/votemsgitemwidget.h"
#include "options/votepicitemwidget.h"
#include "records/contacts/frienddata.h"
#include "ui_voteitemlistwidget.h"

VoteItemListWidget::VoteItemListWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::VoteItemListWidget)
{
    ui->setupUi(this);
}

VoteItemListWidget::~VoteItemListWidget()
{
    delete ui;
}

void VoteItemListWidget::setHostWindowType(int type)
{
    m_nHostWindowType = type;
}

// Anonymity is tested first, so it outweighs the other two grounds: having voted, or having
// launched the vote while its status is 2. An empty launcher id matches nobody, even when the
// user's own id is empty too.
bool VoteItemListWidget::offersVoters(const VoteInfoData &info)
{
    if (info.anonYmous)
        return false;
    if (info.userSubStatus)
        return true;
    // The launcher is the user whose id is the vote's, as the card decides it.
    const QString myId = MainEventProcess::getMyFriendData().card.userId;
    return !info.userId.isEmpty() && myId == info.userId && info.voteStatus == 2;
}

void VoteItemListWidget::useRowSpacing()
{
    ui->gridLayout->setVerticalSpacing(CommonFun::scaleByDpi(4));
    ui->horizontalLayout->setContentsMargins(CommonFun::scaleMarginsByDpi(10, 5, 10, 5));
}

VoteMsgItemWidget *VoteItemListWidget::makeRow(const VoteOptionItem &option, bool showResult,
                                               bool canVote, int voteNum, bool canViewVoters,
                                               const QString &voteId, bool hasVoted,
                                               bool showPicture, const QString &voteTitle)
{
    // Made without parent (a row is a tool window until a layout takes it),
    // and put into the grid before it is filled: moved in later, its style
    // sheets, picture and all, would be worked out a second time.
    auto *row = new VoteMsgItemWidget;
    // Clearing the type bits turns the tool window into a plain child widget; without the mask it
    // would stay a window of its own despite its parent.
    row->setParent(this, row->windowFlags() & ~Qt::WindowType_Mask);
    row->setOptionData(showResult, canVote, option, voteNum, canViewVoters, voteId, hasVoted,
                       showPicture);
    row->setHostWindowType(m_nHostWindowType);
    row->m_strVoteTitle = voteTitle;
    return row;
}

void VoteItemListWidget::initOptionList(const VoteInfoData &info, bool canVote, bool showResult)
{
    m_nVoteType = info.voteType;
    m_nVoteSubType = info.voteSubType;
    m_optionList = info.options;
    m_bCanVote = canVote;
    m_bShowResult = showResult;
    m_bAnonymous = info.anonYmous;
    const bool viewVoters = offersVoters(info);

    // A sub type other than 0 or 1 matches neither branch and adds nothing to the grid.
    if (m_nVoteSubType == 0 || (m_nVoteSubType == 1 && info.userSubStatus)) {
        useRowSpacing();
        // The map holds bare pointers and owns nothing; the rows belong to this widget as their
        // parent.
        m_mapMsgItems.clear();
        for (int i = 0; i < m_optionList.size(); ++i) {
            const VoteOptionItem &option = m_optionList.at(i);
            VoteMsgItemWidget *row
                = makeRow(option, showResult, canVote, info.voteNum, viewVoters, info.voteId,
                          info.userSubStatus, m_nVoteSubType == 1, info.voteTitle);
            ui->gridLayout->addWidget(row, i, 0);
            m_mapMsgItems.insert(option.optionId, row);
            connect(row, &VoteMsgItemWidget::signal_OptionSelect, this,
                    &VoteItemListWidget::slot_OptionSelect);
        }
    } else if (m_nVoteSubType == 1) {
        ui->gridLayout->setSpacing(CommonFun::scaleByDpi(16));
        ui->horizontalLayout->setContentsMargins(CommonFun::scaleMarginsByDpi(40, 10, 40, 10));
        m_mapPicItems.clear();
        for (int i = 0; i < m_optionList.size(); ++i) {
            const VoteOptionItem &option = m_optionList.at(i);
            // Made in the grid: a tile moved into it would have its style
            // sheets, picture and all, worked out a second time.
            auto *tile = new VotePicItemWidget(this);
            tile->setOptionData(option, m_bShowResult, m_bCanVote, info.voteNum);
            // Three columns, filled from the left: the fifth option, i = 4, lands in row 1, column
            // 1.
            ui->gridLayout->addWidget(tile, i / 3, i % 3);
            m_mapPicItems.insert(option.optionId, tile);
            connect(tile, &VotePicItemWidget::signal_OptionSelect, this,
                    &VoteItemListWidget::slot_OptionSelect);
        }
    }
}

// Serves rows and tiles alike, since both offer isSelected and setSelected. A vote type of 1 means
// a single choice; otherwise the type is itself the upper limit of chosen options.
template<typename Item>
void VoteItemListWidget::choose(const QMap<QString, Item *> &items, const QString &id)
{
    Item *clicked = items.value(id);
    // For an id without an item, value returns a null pointer, and the click is dropped without a
    // signal.
    if (!clicked)
        return;
    if (m_nVoteType == 1) {
        // Clicking the chosen option again withdraws the choice, which is reported as an empty
        // list. m_nSelectedCount plays no part in this branch.
        if (clicked->isSelected()) {
            clicked->setSelected(false);
            emit signal_optionSelected(QStringList());
            return;
        }
        clicked->setSelected(true);
        for (Item *other : items) {
            if (other != clicked)
                other->setSelected(false);
        }
        emit signal_optionSelected(QStringList { id });
        return;
    }
    // With a type of 3 and three options chosen, a click on a fourth changes nothing, though the
    // same three ids are emitted again; unchoosing one brings the count to 2 and makes room.
    if (clicked->isSelected()) {
        clicked->setSelected(false);
        m_nSelectedCount = std::max(0, m_nSelectedCount - 1);
    } else if (m_nSelectedCount < m_nVoteType) {
        clicked->setSelected(true);
        ++m_nSelectedCount;
    }
    // The list is read back from the items in the map's key order, not in the order of the clicks.
    // Keys compare as text, so "10" comes before "9".
    QStringList chosen;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it.value()->isSelected())
            chosen << it.key();
    }
    emit signal_optionSelected(chosen);
}

void VoteItemListWidget::slot_OptionSelect(QString strOptionId)
{
    if (!m_bCanVote)
        return;
    if (m_nVoteSubType == 1)
        choose(m_mapPicItems, strOptionId);
    else
        choose(m_mapMsgItems, strOptionId);
}

void VoteItemListWidget::updateOptionList(QList<VoteOptionItem> options, int voteNum,
                                          bool canViewVoters, QString voteId, QString voteTitle)
{
    m_optionList = options;
    IMLOG_DEBUG << "enter fun VoteItemListWidget::updateOptionList() ";
    if (m_nVoteSubType == 0) {
        IMLOG_DEBUG << "fun VoteItemListWidget::updateOptionList() m_nVoteSubType = Word ";
        for (const VoteOptionItem &option : options) {
            VoteMsgItemWidget *row = m_mapMsgItems.value(option.optionId);
            // Rows are matched by id, so the order of the new options does not matter, and an
            // option without a row is passed over.
            if (!row)
                continue;
            row->setOptionData(true, false, option, voteNum, canViewVoters, voteId, true, false);
            row->setHostWindowType(m_nHostWindowType);
            row->m_strVoteTitle = voteTitle;
        }
    } else if (m_nVoteSubType == 1) {
        IMLOG_DEBUG << "fun VoteItemListWidget::updateOptionList() m_nVoteSubType = Pic ";
        // An empty answer leaves the tiles standing instead of emptying the grid.
        if (!options.isEmpty()) {
            for (const VoteOptionItem &option : options) {
                // Taken out of the map too: no click may reach a deleted tile.
                VotePicItemWidget *tile = m_mapPicItems.take(option.optionId);
                if (!tile)
                    continue;
                ui->gridLayout->removeWidget(tile);
                delete tile;
            }
            useRowSpacing();
            // These rows are neither connected nor put into m_mapMsgItems: made with canVote
            // false, they emit no choice.
            for (int i = 0; i < options.size(); ++i) {
                VoteMsgItemWidget *row = makeRow(options.at(i), true, false, voteNum, canViewVoters,
                                                 voteId, true, true, voteTitle);
                ui->gridLayout->addWidget(row, i, 0);
            }
        }
    }
    IMLOG_DEBUG << "exit fun VoteItemListWidget::updateOptionList() ";
}

void VoteItemListWidget::clearOptionList()
{
    m_nSelectedCount = 0;
    m_mapPicItems.clear();
    m_mapMsgItems.clear();
    // takeAt moves the remaining items down and returns null once the grid is empty. A layout item
    // does not own its widget, so both are deleted.
    while (QLayoutItem *item = ui->gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}
