#pragma once

#include <QDialog>

class QTimer;
class SysUIData;

namespace Ui {
class MainWindowWarn;
}

// The one prompt of two pages: what closing the main panel does (hide to the
// notification area or quit, optionally for good), and what to do about a
// contact who left the company (open the history, delete the contact).
// Created once, never deleted; closing only hides it.
class MainWindowWarn : public QDialog
{
    Q_OBJECT
public:
    static MainWindowWarn *instance();
    ~MainWindowWarn() override;

    // Prepares the close-panel page; the caller runs exec().
    void showClosePrompt();
    // Prepares and shows the departed-contact page, not modally.
    void showFiredPrompt(const QString &contactId, bool flag);

signals:
    void signal_close();
    void signal_hide();

public slots:
    void slot_confirm();
    void slot_cancel();
    void slot_deleFriendSucceed(QString contactId);
    void slot_skinChange(SysUIData skin);
    void slot_showRecord();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    MainWindowWarn();
    void applySkin();
    void retranslate();
    void closeFiredPage();

    Ui::MainWindowWarn *ui;
    QPoint m_ptDrag;
    QString m_strFiredJid;
    QString m_strFiredTitle;
    QTimer *m_pRecordTimer = nullptr;
    bool m_bFiredFlag = true;
};
