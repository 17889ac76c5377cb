#pragma once

#include "windowdrag.h"

#include <QDialog>

#include <functional>

class QLabel;

// The settings window the settings plug-in shows when the main program asks
// for it (event 4306 with the page): it names the page asked for and offers
// what the settings hand back to the main program, the skin picker (4523).
// A dialog of the main window, drawn as the program's own windows are: no
// frame of the window system's, but a title bar of its own with the title
// and a close button, by which it is dragged; Escape closes it too.
class StandinSettingsWindow : public QDialog
{
    Q_OBJECT

public:
    using Post = std::function<void(int code)>;

    // `owner`: the main window, when there is one.
    StandinSettingsWindow(Post post, QWidget *owner);

    void showPage(int page);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_titleBar;
    QLabel *m_page;
    WindowDrag m_drag;
};
