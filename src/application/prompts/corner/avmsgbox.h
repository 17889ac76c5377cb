#pragma once

#include <QMap>
#include <QWidget>

namespace Ui {
class AVMsgBox;
}
struct FriendData;

// The corner invitation to a call or a conference (video, audio, live
// meeting, meeting-room live meeting, screen sharing). Accept, refuse, close,
// withdrawal and the 60 s time-out each answer the multimedia plug-in once
// and close the window, which deletes itself. One window at a time: a new
// invitation first answers the shown one as closed. GUI thread only.
class AVMsgBox : public QWidget
{
    Q_OBJECT

public:
    // The live popup, made hidden when none is.
    static AVMsgBox *instance();
    // Whether a popup is alive and visible.
    static bool isShowing();
    ~AVMsgBox() override;

    void showConferenceInvite(const QString &invitationId, const QString &inviterId,
                              const QString &topic, const QString &extra, int kind);
    void showCallInvite(const QString &invitationId, const QString &callerId, int callKind,
                        const QString &extra1, const QString &extra2);
    // Answers "closed" and closes when `id` is the inviter's.
    void cancelInvite(const QString &id);

public slots:
    void slot_close();
    void slot_lookup();
    void slot_accept();
    void slot_refuse();
    void popupBox();
    void slot_updateStranger(const QMap<QString, FriendData> &mapData);

protected:
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum Answer { Refused = 0, Accepted = 1, Closed = 2 };

    AVMsgBox();
    void retranslateForm();
    void stopTimer();
    void detach();
    void finish(Answer answer);
    void sendAnswer(Answer answer);
    void startTimeout();
    QString conferenceText(const QString &name) const;

    Ui::AVMsgBox *ui;
    int m_nTimerId = 0;
    QString m_strInviterId;
    bool m_bConference = true;
    int m_nKind = 0;
    QString m_strInvitationId;
    QString m_strTopic;
    int m_nSubKind = 0;
    // An invitation is shown and not yet answered.
    bool m_bPending = false;
};
