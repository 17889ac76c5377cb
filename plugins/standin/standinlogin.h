#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppContext;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
struct LoginUserInfo;

// SignInPanel's login, from the fixture's "login" section: a small window
// naming the login request's action and the account, with a "Log in" button
// and a "register an enterprise" link that opens the main window's form; two
// more links post the enterprise wizard's events (4907 create, 4908 join).
// Logging in posts the passport login through the program's proxy settings.
// A success hands the passport cookies, the user and the user's settings to
// the context, opens the user's databases (basicInfo.db), closes the window and posts what a login panel posts after a
// login (4174 with a heap LoginConfigData, 4212, 4177, 4134, 4121, 4683, 4198,
// 4600), then the fixture's "afterLogin" events. A failure shows the reason and posts nothing.
class StandinLogin : public QObject
{
    Q_OBJECT

public:
    // Posts one event from this stand-in to the main program.
    using Poster = std::function<void(int code, const QByteArray &payload)>;

    StandinLogin(const QJsonObject &login, const QJsonArray &afterLogin, Poster poster,
                 QObject *parent = nullptr);
    ~StandinLogin() override;

    void setContext(AppContext *context) { m_context = context; }
    // A relogin names the account to log in with (switching enterprise: its
    // company code, the chosen user id and the password the switch checked;
    // after an enterprise registration: the phone number and the new
    // password): it replaces the fixture's, and the service's answer names
    // the user. An empty company code keeps the fixture's.
    void useAccount(const QString &companyCode, const QString &account, const QString &password);
    // Shows the window for a login request; "auto" logs in at once, for a
    // "newlogin" only.
    void show(const QString &action);
    QWidget *window() const { return m_window; }

private:
    void logIn();
    // The "register an enterprise" link: the main window's registration form.
    void openEnterpriseRegister();
    // The "create an enterprise" (4907) and "join an enterprise" (4908)
    // links: events to the main program, without a payload.
    void openEnterpriseWizard(const QString &link);
    void loginFinished(QNetworkReply *reply);
    void handOver(const QJsonObject &data, QNetworkReply *reply);
    void postLoginEvents();

    QJsonObject m_login;
    const QJsonArray m_afterLogin;
    const Poster m_poster;
    AppContext *m_context = nullptr;
    QPointer<QWidget> m_window;
    QLabel *m_text = nullptr;
    QLabel *m_reason = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    bool m_loggingIn = false;
    LoginUserInfo *m_user = nullptr;
};
