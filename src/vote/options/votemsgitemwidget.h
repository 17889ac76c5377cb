#pragma once

#include "records/feed/voteoptionitem.h"
#include "records/feed/voteoptionselectinfo.h"
#include "shared/voteskin.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace Ui {
class VoteMsgItemWidget;
}
class SysUIData;
class VoteOptionDetail;
struct HttpResponseData;

// One option of a vote as a row: the bar (ProWidget) with the check mark, the
// title and, once results show, the count text; in picture votes the user has
// voted in, the option's thumbnail left of the bar. While the user may vote
// the bar follows the pointer and a left press asks the grid to choose the
// option (signal_OptionSelect); the grid answers with setSelected.
class VoteMsgItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VoteMsgItemWidget(QWidget *parent = nullptr);
    ~VoteMsgItemWidget() override;

    void setOptionData(bool showResult, bool canVote, const VoteOptionItem &option, int voteNum,
                       bool canViewVoters, QString voteId, bool hasVoted, bool showPicture);
    // 0 the vote centre window, 1 the vote detail window.
    void setHostWindowType(int type);
    void setSelected(bool selected);
    bool isSelected() const { return m_bSelected; }

    void setVoteItemPic(const QString &strObjectId);
    static bool resizePic(QString strFilePath);

    QString pictureFile() const { return m_strPicPath; }
    // The option's voters window, once a voters answer has shown it.
    VoteOptionDetail *optionDetail() const;

    QString m_strVoteTitle;

signals:
    void signal_OptionSelect(QString strOptionId);

public slots:
    void slot_skinChange(const SysUIData &skin);
    void slot_downPicDone(const HttpResponseData &repData);
    void slot_getVoteUserFinished(bool bSucced, const QList<VoteOptionSelectInfo> &list,
                                  int nCode = 0, int nStatusCode = 200);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshStyle();
    void updateView();
    void setChecked(bool checked);
    void showCheckMark(const VoteSkin &skin, VoteSkin::CheckMark look);
    // The way to the option's voters (votemsgitemwidget_voters.cpp).
    void requestVoters();
    QWidget *hostWindow() const;

    Ui::VoteMsgItemWidget *ui;
    bool m_bShowResult = false;
    bool m_bCanVote = false;
    bool m_bSelected = false;
    QString m_strTitle;
    int m_nSelectNum = 0;
    float m_fRatio = 0;
    QString m_strPercentage;
    QString m_strOptionId;
    QString m_strVoteId;
    int m_nVoteNum = 0;
    bool m_bCanViewVoters = false;
    VoteOptionItem m_option;
    bool m_bHasVoted = false;
    bool m_bShowPicture = false;
    QString m_strPicPath;
    int m_nHostWindowType = 0;
    QString m_strLabelStyle;
    // One voters window per row, a child of the host window; the row deletes
    // it when it goes, and a row moved to another host gets a new one.
    QPointer<VoteOptionDetail> m_pOptionDetail;
};
