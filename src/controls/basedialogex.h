#pragma once

#include <QDialog>

namespace Ui {
class BaseDialogEx;
}

// The configurable message and input dialog. The type picks a page and a
// size (180 prompt, 190 and 260 notes, 200 one-line input, 275 multi-line
// input), the flags the visible buttons (1 minimise, 2 close, 4 OK, 8 Cancel,
// 16 Ignore, 32 do-not-remind box, 64 Repair) and the icon a status picture.
// execDialog returns 0 closed or cancelled, 1 OK or Repair, 2 Ignore, 3 OK with
// the shown box checked.
//
// Create it on the heap: Repair always deletes it at the next turn of the
// event loop, and so does OK when delete-on-accept is set.
class BaseDialogEx : public QDialog
{
    Q_OBJECT
public:
    explicit BaseDialogEx(QWidget *parent = nullptr);
    BaseDialogEx(QWidget *parent, const QString &title, const QString &content, int type,
                 int flags, int icon);
    ~BaseDialogEx() override;

    int execDialog();
    void setButtonText(int which, const QString &text, const QSize &size);
    void setDefaultButton(int which);
    void setDeleteOnAccept(bool deleteOnAccept);
    void setInputLimit(int max, bool wide);
    void setEditText(const QString &text);
    void setCheckBoxText(const QString &text);
    void setContentText(const QString &text);
    void setCopyText(const QString &text);
    bool isNoRemindChecked() const;
    void setLineCount(int count);
    void adjustPromptSize();
    void applyStyleSheet();
    void initDialog();

    // In: the initial text of the input pages. Out: after OK, the trimmed
    // one-line input.
    QString m_strEditText;
    QString m_strErrorText;

signals:
    void signal_OkBtnClicked();
    void signal_CancleBtnClicked();
    void signal_CloseBtnClicked();
    void signal_RepairBtnClicked();

public slots:
    void slot_Close();
    void slot_Min();
    void slot_Ok();
    void slot_Cancle();
    void slot_Ignore();
    void slot_repair();
    void slot_linkActivated(QString link);
    void open() override;
    int exec() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUp();
    void applyTypeSize();
    void applyIcon();
    void applyButtonFlags();
    void showPage();

    Ui::BaseDialogEx *ui;
    QPoint m_dragOffset;
    QString m_title;
    QString m_content;
    int m_icon = 0;
    int m_type = 180;
    int m_flags = 14;
    int m_inputLimit = 32;
    int m_lineCount = 1;
    bool m_deleteOnAccept = false;
    QString m_copyText;
    bool m_scaled = false;
};
