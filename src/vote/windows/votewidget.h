#pragma once

#include "records/feed/voteinfodata.h"
#include "windowdrag.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace Ui {
class VoteWidget;
}
class QMovie;
class SysUIData;
class VoteListWidget;

// The vote centre: the votes the user joined or launched as a column of
// folding cards, loaded twenty at a time while the user scrolls, and the
// button that launches a new vote. Made by instance(); closing deletes it, and
// the next instance() builds a new one that starts on the joined votes.
class VoteWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;

    static VoteWidget *instance();
    // The window when it exists; never makes one.
    static VoteWidget *existing();
    ~VoteWidget() override;

    void showWindow();
    void showParticipatedVotes();
    void showLaunchedVotes();
    void expandVoteWhenLoaded(const QString &voteId);
    void showMask();

    VoteListWidget *voteList() const;
    int listType() const { return m_nListType; }
    bool isLoading() const { return m_bLoading; }
    bool isAllLoaded() const { return m_bAllLoaded; }

public slots:
    void slot_closeMask();
    void slot_skinChange(const SysUIData &skin);
    void slot_close();
    void slot_min();
    void slot_launchVote();
    void slot_myParticipatedVoteClicked();
    void slot_myLaunchedVoteClicked();
    void slot_scrollBarValueChanged(int nValue);
    void slot_retryBtnClicked();
    void slot_getVoteListFinished(bool bSuccess, int nType, int nPageNumber, int nPageSize,
                                  int nTotalCount, QList<VoteInfoData> voteList, int nStatusCode);
    void slot_removeVoteSuccess();
    void slot_removeVoteFailed(int nStatusCode);
    void slot_removedAllVote();
    void slot_voteFailed(int nStatusCode);

protected:
    // The list's requests; the benchmark answers them itself.
    virtual void requestVoteList(int pageNo, int pageSize, int type);
    explicit VoteWidget(bool requestFirstPage = true);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void switchList(int type);
    void showLoading();
    void showNoVote();
    void appendVotes(const QList<VoteInfoData> &votes);
    void stopAnimation();
    void showResultPicture(const QString &path);
    void showNotice(const QString &text);
    void applyStyle();
    void retranslateTexts();

    Ui::VoteWidget *ui;
    WindowDrag m_drag;
    int m_nListType = 1;
    int m_nPageNumber = 1;
    bool m_bAllLoaded = false;
    bool m_bLoading = false;
    QString m_strPendingVoteId;
    int m_nLoadedCount = 0;
    // Counts the list's restarts: a reply to a request made before the last
    // restart is dropped.
    quint64 m_listGeneration = 0;
    QWidget *m_pMask = nullptr;
    QMovie *m_pLoadingMovie = nullptr;

    QString m_strTitleStyle;
    QString m_strBackgroundStyle;
    QString m_strLeftStyle;
    QString m_strVoteButtonStyle;
    QString m_strVoteButtonHoverStyle;
    QString m_strVoteButtonPressedStyle;
    QString m_strVoteButtonDisabledStyle;
    QString m_strTabStyle;
    QString m_strStackedStyle;
    QString m_strRetryStyle;
};
