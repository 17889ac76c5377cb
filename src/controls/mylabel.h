#pragma once

#include <QLabel>

class CMenuEx;
class QAction;

// A plain-text label whose text the user can select and copy, through Ctrl+C
// or its own context menu (Copy, Select All).
class MyLabel : public QLabel
{
    Q_OBJECT

public:
    explicit MyLabel(QWidget *parent = nullptr);

    // While set, copied text loses every space.
    void setRemoveSpaces(bool remove);
    void setUserValue(int value);
    int userValue() const;
    // The tooltip shows the text literally, never as markup.
    void setToolTipText(const QString &text);

    // A line feed after every n characters; the last line has the rest.
    static QString insertLineBreaks(const QString &text, int n);

public slots:
    void slot_myCopy();
    void slot_setSelectAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copySelection();
    void keepSelectionVisible();

    CMenuEx *m_menu = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    int m_userValue = 0;
    bool m_removeSpaces = false;
};
