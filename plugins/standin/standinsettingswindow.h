#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The settings window the settings plug-in shows when the main program asks
// for it (event 4306 with the page): it names the page asked for and offers
// what the settings hand back to the main program, the skin picker (4523).
class StandinSettingsWindow : public QWidget
{
    Q_OBJECT

public:
    using Post = std::function<void(int code)>;

    explicit StandinSettingsWindow(Post post);

    void showPage(int page);

private:
    QLabel *m_page;
};
