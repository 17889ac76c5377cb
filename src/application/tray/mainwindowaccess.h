#pragma once

#include <QString>

struct DynamicVoteCard;

// What the tray and the unread box need of the main window. The main window
// implements it and sets itself once on the tray manager; tests pass a
// recording double.
class MainWindowAccess
{
public:
    virtual ~MainWindowAccess() = default;

    // Switches to the message tab, opens the conversation `jid` and shows the
    // main window. `serviceNumber`: the conversation is a service number (the
    // tray and the box) or the message has an attachment name (the quick and
    // file notices). `show`: bring the main window up; every caller passes true.
    virtual void openChatWindow(const QString &jid, bool serviceNumber, bool show) = 0;

    // False until the main window's after-login start-up has run; never
    // cleared afterwards.
    virtual bool isLoginFinished() const = 0;

    // The messages kept for later: the message tab, the chat panel told to
    // list them, the window brought up. Without a main window it only logs.
    virtual void openLaterMessages();
    // Brings up the main window on the colleague circle with a vote card to
    // share there. Without a main window it only logs a warning.
    virtual void shareVoteToCircle(const DynamicVoteCard &card);
};
