#pragma once

#include <QTextEdit>

// The multi-line text field: styled from the current skin, with the
// library's own context menu (cut, copy, paste, clear, select all, each
// enabled only when it can act). The menu's paste can be turned into a
// signal so that the owner filters what is pasted.
class CTextEditEx : public QTextEdit
{
    Q_OBJECT
public:
    explicit CTextEditEx(QWidget *parent = nullptr);

    void setPasteSignalEnabled(bool enabled);
    void setHoverStyleDisabled(bool disabled);
    void applySkin();

signals:
    void signal_paste();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString m_styleSheet;
    bool m_pasteSignal = false;
    bool m_hoverStyleDisabled = false;
};
