#pragma once

#include <QLineEdit>
#include <QWidget>

class CIconButtonEx;
class QLabel;

namespace Ui {
class CLineEditEx;
}

// The text and password field of the dialogs: a QLineEdit inside a widget,
// styled from the current skin, with an optional delete or eye button and a
// length limit in which Chinese ideographs may count double. The limit never
// cuts text that was there before an insertion.
class CLineEditEx : public QWidget
{
    Q_OBJECT
public:
    explicit CLineEditEx(QWidget *parent = nullptr);
    ~CLineEditEx() override;

    // Trimmed, with line feeds turned into spaces.
    QString text() const;
    void setText(const QString &text);
    void clear();
    void setPlaceholderText(const QString &text);
    void setEchoMode(QLineEdit::EchoMode mode);
    void setReadOnly(bool readOnly);
    void setFrame(bool frame);
    void setValidator(const QValidator *validator);
    void setEnabled(bool enabled);
    void setContextMenuPolicy(Qt::ContextMenuPolicy policy);
    void setCursorPosition(int position);
    int cursorPosition() const;
    void selectAll();
    void clearFocus();
    void setFocus();
    QLineEdit *lineEdit() const;

    // Limit in display width (ideographs count two).
    void setLimitDisplayLength(int max);
    // Limit in characters; the edit counts characters from then on.
    void setLimitLength(int max);
    void setPasswordMode();
    void addDeleteButton();
    void showDeleteButton(bool show);
    void addDisplayButton();
    void setExtraWidgetVisible(bool visible);
    // Needs the display button.
    void setPasswordVisible(bool visible);
    void initSearchButton();
    void setSearchType(int type);
    void applySkin();

signals:
    void textChanged(QString text);
    void cursorPositionChanged(int oldPosition, int newPosition);
    void signal_click();
    void signal_foucsout();
    void signal_delete();
    void signal_display();

public slots:
    void slot_changeSearchBtnImg(QString text);
    void slot_cursorchanged(int oldPosition, int newPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::CLineEditEx *ui;
    int m_limit = 16777215;
    CIconButtonEx *m_deleteButton = nullptr;
    QLabel *m_separator = nullptr;
    CIconButtonEx *m_displayButton = nullptr;
    bool m_plainCounting = false;
};
