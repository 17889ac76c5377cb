#pragma once

#include <QString>

class AppContext;

// The program's static helpers.
class CommonFun
{
public:
    CommonFun() = delete;

    // The application context; null until start-up has created it.
    static void setAppContext(AppContext *context);
    static AppContext *getAppContext();

    // The context's environment kind (0 production, 1 SIT, 2 PRE, 3 PREXG), read
    // afresh on every call; 0 while no context exists.
    static int getEnvironmentType();

    // The local path of a head picture: the default picture for an empty,
    // default or unusable name; a shipped system avatar from the program's
    // folder; otherwise the picture in the user's design head picture folder.
    // A name without a suffix gets ".jpg".
    static QString getHeadImagePath(const QString &photoName);
    // True when the name occurs in the list text of the shipped avatars.
    static bool isSystemAvatarName(const QString &photoName);

    // Every pair of blanks becomes "&nbsp;&nbsp;", so runs of blanks survive
    // in HTML.
    static void spacesToNbsp(QString &text);
    // Turns every web address of the text into an anchor of the program's
    // "web://urllink//" links carrying `style` as its attribute text; a text
    // without an address stays exactly as it was.
    static void linkifyUrls(QString &text, const QString &style);
};
