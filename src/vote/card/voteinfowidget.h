#pragma once

#include "records/feed/voteinfodata.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class VoteInfoWidget;
}
class CMenuEx;
class QAction;
class SysUIData;

// One vote as a card: the title bar with the vote's status, the summary
// (launcher, voters, choice rule, privacy), the option grid, the start and end
// time and the vote button. Through it the user votes, deletes and exports a
// vote of their own, opens the launcher's profile, and forwards or shares the
// vote. The vote centre folds its cards; the detail window's card does not.
class VoteInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VoteInfoWidget(QWidget *parent = nullptr);
    ~VoteInfoWidget() override;

    void setVoteInfo(const VoteInfoData &voteInfo);
    void setVoteStatus(int status);
    void setDeleted(const QString &voteId, const QString &voteTitle);
    void expand();
    void setFoldable(bool foldable);
    // 0 the vote centre, 1 the detail window; passed on to the option grid.
    void setHostWindowType(int type);

    const VoteInfoData &voteInfo() const { return m_voteInfo; }
    bool isExpanded() const { return m_bExpanded; }
    bool isDeleted() const { return m_bDeleted; }
    // The share button's menu: forward, and share to the circle or forum.
    CMenuEx *shareMenu() const { return m_pMenu; }

signals:
    void signal_showContent(QString strVoteId);
    void signal_deleteVote(QString strVoteId);
    void signal_deleteVoteFailed(QString strVoteId, int nStatusCode);
    void signal_voteFailed(QString strVoteId, int nStatusCode);

public slots:
    void slot_optionSelected(QStringList optionList);
    void slot_skinChange(const SysUIData &skin);
    void slot_launchUserBtnClicked();
    void slot_exportBtnClicked();
    void slot_shareBtnClicked();
    void slot_deleteBtnClicked();
    void slot_voteBtnClicked();
    void slot_removeVoteFinished(bool bSucced, QString strVoteId, int nStatusCode);
    void slot_sendVoteResultFinished(bool bSucced, QString strVoteId, VoteInfoData voteInfo,
                                     int nStatusCode);
    void slot_voteMenuClick(QAction *action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();
    void createMenu();
    void collapse();
    bool isLauncher() const;
    void showStatusPicture(const QString &path);

    Ui::VoteInfoWidget *ui;
    VoteInfoData m_voteInfo;
    bool m_bExpanded = false;
    bool m_bGridFilled = false;
    bool m_bFoldable = true;
    bool m_bDeleted = false;
    QStringList m_selectedOptionIds;
    CMenuEx *m_pMenu = nullptr;
    QAction *m_pTransmitAction = nullptr;
    QAction *m_pShareAction = nullptr;

    QString m_strBackgroundStyle;
    QString m_strLaunchStyle;
    QString m_strParticipateStyle;
    QString m_strPrivacyStyle;
    QString m_strTimeStyle;
    QString m_strFoldIconStyle;
    QString m_strSpacerStyle;
    QString m_strLaunchUserStyle;
    QString m_strLaunchUserDisabledStyle;
    QString m_strVoteBtnStyle;
};
