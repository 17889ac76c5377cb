#pragma once

#include <QHash>
#include <QMenu>

class ScrollingMenuStyle;

// The program's popup menu: a flat look from a style sheet, scrolling when
// taller than the screen, and small red dots after the text of marked
// actions. A right-button release triggers nothing.
class CMenuEx : public QMenu
{
    Q_OBJECT

public:
    explicit CMenuEx(QWidget *parent = nullptr);
    CMenuEx(const QString &title, QWidget *parent = nullptr);
    ~CMenuEx() override;

    // 0 with icons, 1 with check marks, anything else plain.
    void setMenuStyle(int type);
    void setActionRedPoint(QAction *action, bool on);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUp();
    int leftPadding() const;

    ScrollingMenuStyle *m_style = nullptr;
    int m_menuStyleType = 2;
    QHash<QAction *, bool> m_redPoints;
};
