#pragma once

#include <QLineEdit>
#include <QWidget>

class QLabel;

namespace Ui {
class CSearchLineEditEx;
}

// The search box: a QLineEdit inside a widget with a search glyph at its
// right end that turns into a clear glyph while text is present. Search types
// 2 and 3 are the dark look.
class CSearchLineEditEx : public QWidget
{
    Q_OBJECT
public:
    explicit CSearchLineEditEx(QWidget *parent = nullptr);
    ~CSearchLineEditEx() override;

    QString text() const;
    void setText(const QString &text);
    void clear();
    // Empties the edit and takes its focus away without reporting the change.
    void clearWithoutSignal();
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
    QLineEdit *lineEdit() const;

    void setLimitDisplayLength(int max);
    void setLimitLength(int max);
    void setPasswordMode();
    void initSearchButton();
    void setSearchGlyphEnabled(bool enabled);
    void setSearchType(int type);
    void applySkin();

signals:
    void textChanged(QString text);
    void cursorPositionChanged(int oldPosition, int newPosition);
    void signal_click();
    void signal_setSelectAll();

public slots:
    void slot_changeSearchBtnImg(QString text);
    void slot_cursorchanged(int oldPosition, int newPosition);
    void slot_setSelectAll();
    void slot_TextChanged(QString text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setGlyph(const QString &glyph, int pixelSize);

    Ui::CSearchLineEditEx *ui;
    int m_limit = 16777215;
    QLabel *m_searchLabel = nullptr;
    bool m_emitEmpty = true;
    bool m_searchGlyphEnabled = true;
    bool m_plainCounting = false;
    int m_searchType = 0;
    QString m_backgroundColour;
    QString m_textColour;
    QString m_borderColour;
};
