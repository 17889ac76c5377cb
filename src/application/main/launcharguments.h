#pragma once

#include <QString>
#include <QStringList>

// The command line of TovaneIM: the server environment, taken first from
// wherever it stands, then the launch action read from what remains. Both
// depend on the argument list only, except that a relogin's "/passwordFile:"
// hand-off file is read and deleted; nothing here logs (the list may hold a
// password).
class LaunchArguments
{
public:
    // What start-up hands to the login plug-in, at most one request.
    struct Action
    {
        enum Kind {
            None, // nothing is sent
            Login, // MainEventProcess::sendLoginAction
            ReloginAfterEnterpriseRegister, // phone, password
            ReloginAfterChangeMultiCompany, // company code, account, password
        };
        Kind kind = None;
        QString action;
        QString userId;
        bool mobileLogin = false;
        QString extra;
        // The values of the two relogin-after forms, in the senders' order.
        QStringList values;
    };

    // Removes the first argument containing "/SysEnvironment:" and answers its
    // environment kind: 0 "PRD", 1 "SIT", 2 "PRE", 3 "PREXG"; any other value,
    // or no such argument, gives 0. Later such arguments stay in the list.
    static int takeEnvironment(QStringList *arguments);
    // The launch action of the argument list left by takeEnvironment.
    static Action parseAction(const QStringList &arguments);
    // Sends the action to the login plug-in; Action::None sends nothing.
    static void send(const Action &action);
};
