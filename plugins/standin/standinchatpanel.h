#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The chat panel's stand-in shown where the main window embeds TalkPanel:
// its caption, an emoticon button that asks the main program for the
// emoticon picker (event 4806) and the last emoticon the picker sent (events
// 4807 and 4808: its picture, with its code as the tip), and a calendar link that asks for
// the compact calendar (event 4945), as the chat plug-in's calendar does.
class StandinChatPanel : public QWidget
{
public:
    explicit StandinChatPanel(const QString &caption, QWidget *parent = nullptr);

    QPushButton *emoticonButton() const { return m_emoticonButton; }
    QPushButton *calendarLink() const { return m_calendarLink; }
    // Where the picker's lower-left corner goes: the button's global top-left
    // point, so that the picker opens just above it, as a chat window's does.
    QPoint pickerPoint() const;
    void showSelection(const QString &code, const QString &picture);

private:
    QPushButton *m_emoticonButton = nullptr;
    QLabel *m_selection = nullptr;
    QPushButton *m_calendarLink = nullptr;
};
