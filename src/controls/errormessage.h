#pragma once

#include <QDialog>

class SysUIData;

namespace Ui {
class ErrorMessage;
}

// The program's small prompt: a notice, a confirmation, a one-line, tag or
// multi-line input, or a hot-key conflict notice, each one page of the same
// frameless window. Every show operation but the hot-key one runs modally;
// the caller then reads m_bAccepted and, for the inputs, the returned text.
// It may live on the stack or the heap; the show operations never delete it.
// The content label shows rich text: escape text from outside first.
class ErrorMessage : public QDialog
{
    Q_OBJECT
public:
    explicit ErrorMessage(const QString &acceptText = QString(),
                          const QString &closeText = QStringLiteral("确定"),
                          QWidget *parent = nullptr);
    ~ErrorMessage() override;

    void setButtonText(const QString &acceptText, const QString &closeText);
    void setDefaultButton(bool accept);
    void setSkinData(const SysUIData &skin);
    void applyStyleSheet();
    void setLink(const QString &text, const QString &url);

    void showMessage(const QString &title, const QString &content);
    void showConfirmMessage(const QString &title, const QString &content);
    // At most 200 display units; returns the trimmed text.
    QString showTextInput(const QString &title, const QString &text);
    QString showLineInput(const QString &title);
    // At most 14 display units, never blank.
    QString showTagInput(const QString &title);
    void showKeywordTip();
    // Not modal: shows and returns. kind 0 pick-message, 1 screen capture,
    // 2 any other hot key.
    void showHotKeyConflict(const QString &title, int kind);
    void retranslateHotKeyPage();

    // True only when the user ended the prompt with the accept button.
    bool m_bAccepted = false;

signals:
    void signal_OpenSysSetUi();

public slots:
    void slot_clickedAccptBtn();
    void slot_clickedCloseBtn();
    void slot_textChanged(const QString &text);
    void slot_textChanged();
    void slot_linkActivated(const QString &link);
    void slot_paste();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum { TagPageMode = 3 };
    void setHotKeyTexts(bool keepScreenCutPeriod);
    void showContent(const QString &content);

    Ui::ErrorMessage *ui;
    QPoint m_dragOffset;
    int m_pageMode = 0;
    int m_hotKeyKind = -1;
    QString m_hotKeyTitle;
};
