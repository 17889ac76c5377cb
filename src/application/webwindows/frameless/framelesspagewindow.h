#pragma once

#include "frameless/framelesswindowframe.h"

#include <QString>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;

// A frameless page window (the in-app browser window, the mail popup): a
// title bar with minimise, maximise and close, moved, resized and maximised
// through its frame, at the page windows' smallest size. Deletes itself when
// closed; a close from outside completes one event-loop turn later.
class FramelessPageWindow : public QWidget
{
    Q_OBJECT

public:
    int hitTestEdges(int x, int y) const;
    void setEdgeCursor(int mask);

signals:
    void signal_closeWidget();

public slots:
    void slot_close();
    void slot_min();
    void slot_max();
    // The window's title follows the page's, "embedBrowser" while it has none.
    void slot_titleChanged(QString strTitle);

protected:
    // The title bar's widgets, as the page windows' forms name them.
    struct TitleBar
    {
        CBaseFormEx *background;
        QWidget *titleWidget;
        CIconButtonEx *closeButton;
        CIconButtonEx *minButton;
        CIconButtonEx *maxButton;
        CMacMinMaxButton *macButtons;
    };
    template<class Form> static TitleBar titleBarOf(Form *form)
    {
        return { form->background, form->titleWidget, form->btnClose,
                 form->btnMin,     form->btnMax,      form->macMinMaxWidget };
    }

    explicit FramelessPageWindow(QWidget *parent);

    // The window kind, the buttons' faces and wiring, and the fixed size.
    void setUpTitleBar(const TitleBar &titleBar);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setMaxButtonFace(bool maximised);

    TitleBar m_titleBar {};
    FramelessWindowFrame m_frame;
    bool m_closeGuard = true;
};
