#pragma once

#include "records/account/sysuidata.h"
#include "records/feed/votecreatedata.h"
#include "windowdrag.h"

#include <QString>
#include <QWidget>

namespace Ui {
class ForceVoteWidget;
}
class QDate;
class VoteImgUpLoad;

// The frameless window in which a user writes and launches a poll: a title,
// two to fifty options (each may carry an uploaded picture), single or
// multiple choice with the most choices, an end date and time, who sees the
// results, anonymous or public voting and, where the opener lets the user
// choose, whether the vote may be shared.
//
// Launching checks the end time and, in a group chat, whether the user may
// speak there, then sends the vote through HttpVote::createVote. Success
// emits signal_launchVoteFinished once and closes the window; a failure
// shows a red text and lets the user try again. The window deletes itself
// when closed; a request still running goes with it, unanswered.
class ForceVoteWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxChoices = 50;

    explicit ForceVoteWidget(QWidget *parent = nullptr);
    ~ForceVoteWidget() override;

    void setRoomId(const QString &roomId);
    void setFixedSharing(bool sharing);
    void setSharingChoiceVisible(bool visible);
    // The vote a launch would send now (the end time not checked).
    VoteCreateData voteData() const;

signals:
    void signal_launchVoteFinished(bool bSuccess, QString strVoteId, VoteCreateData voteData);

public slots:
    void slot_close();
    void slot_radioClicked();
    void slot_addChoice();
    void slot_selectPic();
    void slot_forceVote();
    void slot_deleteVoteChoice();
    void slot_showDateChoice();
    void slot_datechange(const QDate &date);
    void slot_setVoteBtnEnable();
    void slot_setVoteBtnDisable();
    void slot_createVoteFinished(bool isSuccessed, QString strVoteId, int nCode);
    void slot_timeChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initForm();
    void retranslateTexts();
    void initConnections();
    VoteImgUpLoad *newChoice(int number);
    QList<VoteImgUpLoad *> choices() const;
    void refreshMaxChoiceCombo();
    bool isEndTimeInvalid();
    bool isLaunchBlocked() const;
    void applyCalendarLocale();
    QString formStyleSheet() const;

    Ui::ForceVoteWidget *ui;
    int m_nChoiceCount = 0;
    QString m_strRoomId;
    VoteCreateData m_voteCreateData;
    bool m_bSharingChoiceVisible = false;
    bool m_bFixedSharing = false;
    WindowDrag m_drag { WindowDrag::Target::NotOrigin };
    SysUIData m_skin;
};
