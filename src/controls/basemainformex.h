#pragma once

#include "records/account/sysuidata.h"

#include <QWidget>

// The painted outline of the main window and a few large panels: a faint
// underlay, a rounded body in the skin's background colour and a thin border.
// It keeps its own copy of the skin.
class BaseMainFormEx : public QWidget
{
    Q_OBJECT

public:
    explicit BaseMainFormEx(QWidget *parent = nullptr);

    // Replaces the skin copy and repaints before returning.
    void setSkinData(const SysUIData &skin);
    // Kept for the window's layout code; the painting does not use it.
    void setTitleHeight(int px);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_titleHeight = 0;
    SysUIData m_skin;
};
