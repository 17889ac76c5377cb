/*
 * Turns the command line into one Action and passes that to MainEventProcess. The steps have an
 * order: takeEnvironment must first remove its switch, because parseAction reads arguments by
 * position and checks their count. parseAction returns a plain value, so it can be examined
 * without sending anything; send then picks the call that fits its kind.
 */
#include "launcharguments.h"

#include "core/passwordhandoff.h"
#include "maineventprocess.h"

namespace {

const QString kEnvironmentSwitch = QStringLiteral("/SysEnvironment:");
const QString kActionSwitch = QStringLiteral("/action:");

// The value at a position: the argument with every occurrence of its switch
// removed. The switch need not be there; the argument is used as it stands.
QString valueOf(const QString &argument, const char *switchText)
{
    QString value = argument;
    value.remove(QLatin1String(switchText), Qt::CaseSensitive);
    return value;
}

// The password of a relogin: from the hand-off file a running copy wrote
// ("/passwordFile:", read and deleted here), or as the argument's text.
QString passwordOf(const QString &argument)
{
    static const QLatin1String fileSwitch("/passwordFile:");
    if (argument.startsWith(fileSwitch))
        return PasswordHandoff::take(argument.mid(fileSwitch.size()));
    return valueOf(argument, "/password:");
}

// Anything but the exact text "false" counts as a mobile login, so "/IsMobileLogin:False" and an
// empty value both give true.
bool mobileFlag(const QString &argument)
{
    return valueOf(argument, "/IsMobileLogin:") != QLatin1String("false");
}

LaunchArguments::Action loginAction(const QString &action, const QString &userId, bool mobile,
                                    const QString &extra = QString())
{
    LaunchArguments::Action result;
    result.kind = LaunchArguments::Action::Login;
    result.action = action;
    result.userId = userId;
    result.mobileLogin = mobile;
    result.extra = extra;
    return result;
}

} // namespace

int LaunchArguments::takeEnvironment(QStringList *arguments)
{
    for (int i = 0; i < arguments->size(); ++i) {
        if (!arguments->at(i).contains(kEnvironmentSwitch))
            continue;
        // Taking the entry out shifts the later indexes, which is harmless because every path
        // below returns.
        QString value = arguments->takeAt(i);
        value.remove(kEnvironmentSwitch);
        if (value == QLatin1String("SIT"))
            return 1;
        if (value == QLatin1String("PRE"))
            return 2;
        if (value == QLatin1String("PREXG"))
            return 3;
        return 0;
    }
    return 0;
}

LaunchArguments::Action LaunchArguments::parseAction(const QStringList &arguments)
{
    // A plain start asks for a new login with the mobile flag set; "-autorun" below asks for the
    // same with it cleared.
    if (arguments.isEmpty())
        return loginAction(QStringLiteral("newlogin"), QString(), true);
    const QString &first = arguments.first();
    const int count = arguments.size();
    if (first == QLatin1String("-autorun"))
        return loginAction(QStringLiteral("newlogin"), QString(), false);

    if (first.startsWith(kActionSwitch)) {
        const QString name = valueOf(first, "/action:");
        // The count includes the action switch itself, so 3 means two values after it. One
        // argument too many or too few matches no form and ends in an empty Action.
        if (name == QLatin1String("relogin") && count == 3)
            return loginAction(name, valueOf(arguments[1], "/userID:"), mobileFlag(arguments[2]));
        if (name == QLatin1String("changeUser"))
            return loginAction(name, QString(), false);
        if (name == QLatin1String("forcelogout") && count == 4) {
            // The platform travels inside the action name: "/Platform:PC" gives "forcelogout/PC".
            return loginAction(QStringLiteral("forcelogout/") + valueOf(arguments[3], "/Platform:"),
                               valueOf(arguments[1], "/userID:"), mobileFlag(arguments[2]));
        }
        if (name == QLatin1String("reloginAfterEnterpriseRegister") && count == 3) {
            Action result;
            result.kind = Action::ReloginAfterEnterpriseRegister;
            // The order matters, since send picks these by index: phone first, then password.
            result.values = QStringList { valueOf(arguments[1], "/userPhone:"),
                                          passwordOf(arguments[2]) };
            return result;
        }
        if (name == QLatin1String("reloginAfterChangeMultiCompany") && count == 4) {
            Action result;
            result.kind = Action::ReloginAfterChangeMultiCompany;
            result.values = QStringList { valueOf(arguments[1], "/companycode:"),
                                          valueOf(arguments[2], "/account:"),
                                          passwordOf(arguments[3]) };
            return result;
        }
        // An unknown action name ends here too, with kind None, so nothing is sent.
        return Action();
    }

    // Unlike the forms above, this one accepts further arguments and ignores them.
    if (first.startsWith(QLatin1String("/uin:")) && count >= 3) {
        // The switch is spelt "quicklunch", the request "quicklink".
        return loginAction(QStringLiteral("quicklink"), valueOf(first, "/uin:"),
                           mobileFlag(arguments[1]), valueOf(arguments[2], "/quicklunch:"));
    }
    return Action();
}

void LaunchArguments::send(const Action &action)
{
    switch (action.kind) {
    case Action::None:
        break;
    case Action::Login:
        MainEventProcess::sendLoginAction(action.action, action.userId, action.mobileLogin,
                                          action.extra);
        break;
    case Action::ReloginAfterEnterpriseRegister:
        // QStringList::value gives an empty string for an index that is not there, so an Action
        // with too few values does not fail here.
        MainEventProcess::reloginAfterEnterpriseRegister(action.values.value(0),
                                                         action.values.value(1));
        break;
    case Action::ReloginAfterChangeMultiCompany:
        MainEventProcess::reloginAfterChangeMultiCompany(
            action.values.value(0), action.values.value(1), action.values.value(2));
        break;
    }
}
