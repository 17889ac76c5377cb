#pragma once

#include "records/feed/voteinfodata.h"
#include "windowdrag.h"

#include <QString>
#include <QWidget>

namespace Ui {
class VoteDetailWidget;
}
class VoteInfoWidget;

// The one window that shows a single vote opened from a chat message or a
// favourite: the vote's card, the page of a deleted vote, or the page of a
// service that runs degraded. Made hidden by instance(); closing deletes it,
// and the next instance() builds a new, empty one.
class VoteDetailWidget : public QWidget
{
    Q_OBJECT

public:
    static VoteDetailWidget *instance();
    // The window when it exists; never makes one.
    static VoteDetailWidget *existing();
    ~VoteDetailWidget() override;

    QString currentVoteId() const { return m_strVoteId; }
    void setVoteInfo(const VoteInfoData &voteInfo);
    void showDeletedVote(QString voteId, QString title);
    void showLoadFailed();
    void showWindow();
    void showMask();

    VoteInfoWidget *voteCard() const;

public slots:
    void slot_closeMask();
    void slot_close();
    void slot_min();
    void slot_deleteVote(QString strVoteId);
    void slot_deleteVoteFailed(QString strVoteId, int nStatusCode);
    void slot_voteFailed(QString strVoteId, int nStatusCode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    VoteDetailWidget();
    void initConnections();
    void connectCard();
    void applySkin();
    void showNotice(const QString &text);

    Ui::VoteDetailWidget *ui;
    WindowDrag m_drag { WindowDrag::Target::NotOrigin };
    QString m_strVoteId;
    QString m_strVoteTitle;
    QWidget *m_pMask = nullptr;
    QString m_strBackgroundStyle;
    QString m_strBackgroundColorStyle;
};
