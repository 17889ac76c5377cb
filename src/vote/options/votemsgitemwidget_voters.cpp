// The way from an option row's bar to the voters of its option.
#include "basedialogex.h"
#include "core/commonfun.h"
#include "options/votemsgitemwidget.h"
#include "vote/httpvote.h"
#include "voters/voteoptiondetail.h"
#include "windows/votedetailwidget.h"
#include "windows/votewidget.h"

// Null until the first voters window is made, and again once that window is deleted, as the
// QPointer clears itself.
VoteOptionDetail *VoteMsgItemWidget::optionDetail() const
{
    return m_pOptionDetail;
}

void VoteMsgItemWidget::requestVoters()
{
    if (!CommonFun::isConnected()) {
        // The dialog has no parent to delete it, so it is set to delete itself when accepted or
        // closed.
        auto *dialog = new BaseDialogEx(nullptr, tr("tip"), tr("offlinenooptiondetail"), 180, 6, 0);
        dialog->setDeleteOnAccept(true);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog->activateWindow();
        return;
    }
    auto *client = new HttpVote;
    // The row is the receiver, so Qt drops the connection if the row is deleted before the answer
    // comes.
    connect(client, &HttpVote::signal_getVoteUserFinished, this,
            &VoteMsgItemWidget::slot_getVoteUserFinished);
    client->getVoteUser(m_strVoteId, m_strOptionId, 1, 1000);
}

QWidget *VoteMsgItemWidget::hostWindow() const
{
    switch (m_nHostWindowType) {
    case 0:
        return VoteWidget::instance();
    case 1:
        return VoteDetailWidget::instance();
    default:
        // Without a host the answer is dropped and no window opens.
        return nullptr;
    }
}

void VoteMsgItemWidget::slot_getVoteUserFinished(bool bSucced,
                                                 const QList<VoteOptionSelectInfo> &list, int nCode,
                                                 int nStatusCode)
{
    if (nCode == 1) {
        // The vote is gone: the detail window says so; the centre keeps its card.
        if (m_nHostWindowType == 1)
            VoteDetailWidget::instance()->showDeletedVote(m_strVoteId, m_strVoteTitle);
        return;
    }
    QWidget *host = hostWindow();
    if (!host)
        return;
    // Deleting clears the QPointer, so the next test makes a new window under the new host.
    if (m_pOptionDetail && m_pOptionDetail->parentWidget() != host)
        delete m_pOptionDetail;
    if (!m_pOptionDetail) {
        m_pOptionDetail = new VoteOptionDetail(host);
        // Connected once, when the window is made; connecting on each answer would run the mask
        // slot several times per close.
        if (auto *centre = qobject_cast<VoteWidget *>(host))
            connect(m_pOptionDetail, &VoteOptionDetail::signal_close, centre,
                    &VoteWidget::slot_closeMask);
        else if (auto *detail = qobject_cast<VoteDetailWidget *>(host))
            connect(m_pOptionDetail, &VoteOptionDetail::signal_close, detail,
                    &VoteDetailWidget::slot_closeMask);
    }
    if (auto *centre = qobject_cast<VoteWidget *>(host))
        centre->showMask();
    else if (auto *detail = qobject_cast<VoteDetailWidget *>(host))
        detail->showMask();
    m_pOptionDetail->setOptionInfo(m_strVoteId, m_option, m_bShowPicture);
    // A failed request opens the window too, with the success flag and the status passed on to it.
    m_pOptionDetail->setVoteUsers(bSucced, list, nStatusCode);
    m_pOptionDetail->show();
    m_pOptionDetail->raise();
    // Half the spare room goes on each side: a 400 x 300 window in an 800 x 600 host is placed at
    // 200, 150.
    m_pOptionDetail->move((host->width() - m_pOptionDetail->width()) / 2,
                          (host->height() - m_pOptionDetail->height()) / 2);
}
