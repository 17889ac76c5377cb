#pragma once

#include <QWidget>

#include <functional>

// The title buttons a panel shows in the main window's top-right corner:
// minimise, maximise or restore, and close, each handed to the main program
// as the panels' events 4657, 4658 and 4656. The row keeps itself at its
// panel's top-right corner, over whatever the panel lays out.
class StandinTitleButtons : public QWidget
{
    Q_OBJECT

public:
    using Post = std::function<void(int code)>;

    StandinTitleButtons(Post post, QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};
