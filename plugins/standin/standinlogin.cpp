/*
 * Carries out one login against the passport service and reports the result to the main program.
 * show() puts up the window, whose button calls logIn(); the answer comes back in loginFinished(),
 * which on success lets handOver() fill the context and then lets postLoginEvents() send the
 * events through m_poster. These steps read the account from m_login, so useAccount() has to come
 * before the show() or click it is meant for. setContext() has to come before the answer arrives:
 * without a context handOver() does nothing, though the events still go out.
 */
#include "standinlogin.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/db.h"
#include "core/storedbody.h"
#include "records/account/loginconfigdata.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"
#include "settings/usersettingdata.h"
#include "standindecode.h"
#include "standinpush.h"
#include "windowplacement.h"

#include <QApplication>
#include <QDataStream>
#include <QJsonDocument>
#include <QLabel>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// A missing key and a value that is not a text both read as an empty string: a company given as
// the number 12 yields "", not "12".
QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Writes the values one after another in argument order, with no type tags between them, so the
// argument types are part of the event's format: qint32(1) takes four bytes and true takes one.
// Cast at the call where the width matters.
template<typename... T> QByteArray payloadOf(const T &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}

// The service answers "code" as a number or a text; "0" is success.
bool succeeded(const QJsonObject &answer)
{
    // Both "0" and 0 pass. A missing code is neither a text nor a number and fails, and 0.5 fails
    // because toInt(-1) gives -1 for a number that is not whole.
    const QJsonValue code = answer.value(QLatin1String("code"));
    return code.isString() ? code.toString() == QLatin1String("0") : (code.isDouble() && code.toInt(-1) == 0);
}

} // namespace

// The login section is kept as a changeable copy because useAccount() rewrites it; the events and
// the poster stay as given.
StandinLogin::StandinLogin(const QJsonObject &login, const QJsonArray &afterLogin, Poster poster,
                           QObject *parent)
    : QObject(parent)
    , m_login(login)
    , m_afterLogin(afterLogin)
    , m_poster(std::move(poster))
{ }

// The window has no parent and the user record is held by a plain pointer, so both are freed here.
// Once a login has succeeded, the context has to outlive this object, as it is asked below for its
// current user.
StandinLogin::~StandinLogin()
{
    if (m_window) {
        m_window->disconnect(qApp);
        delete m_window.data();
    }
    if (m_user) {
        // The context is cleared only while it still points to this record, so a user set by
        // someone else stays, and no pointer to the deleted record is left behind.
        if (m_context && m_context->getLoginUserInfo() == m_user)
            m_context->setLoginUserInfo(nullptr);
        delete m_user;
    }
}

void StandinLogin::useAccount(const QString &companyCode, const QString &account,
                              const QString &password)
{
    m_login.insert(QStringLiteral("account"), account);
    m_login.insert(QStringLiteral("password"), password);
    if (!companyCode.isEmpty())
        m_login.insert(QStringLiteral("company"), companyCode);
    // With the fixture's id gone, handOver() falls back to the "userId" in the service's answer.
    // Were it kept, the new account would be handed over under the old user's id.
    m_login.remove(QStringLiteral("userId"));
}

void StandinLogin::show(const QString &action)
{
    // Widgets need a QApplication. Under a plain QCoreApplication the call ends here, and an
    // "auto" login does not start either.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The window is built on the first request and reused while it is open. Closing deletes it,
    // which clears the QPointer, so a later request builds a new one.
    if (!m_window) {
        auto *window = new QWidget;
        window->setObjectName(QStringLiteral("SignInPanelLoginWindow"));
        window->setWindowTitle(QStringLiteral("SignInPanel"));
        window->setMinimumSize(360, 140);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(window);
        m_text = new QLabel(window);
        m_text->setObjectName(QStringLiteral("SignInPanelLoginText"));
        m_text->setAlignment(Qt::AlignCenter);
        // Plain text keeps an action or account that contains angle brackets from being laid out
        // as markup; the reason label does the same for the service's message.
        m_text->setTextFormat(Qt::PlainText);
        m_reason = new QLabel(window);
        m_reason->setObjectName(QStringLiteral("SignInPanelLoginReason"));
        m_reason->setAlignment(Qt::AlignCenter);
        m_reason->setTextFormat(Qt::PlainText);
        auto *button = new QPushButton(QStringLiteral("Log in"), window);
        button->setObjectName(QStringLiteral("SignInPanelLoginButton"));
        auto *registerLink = new QLabel(QStringLiteral("<a href=\"register\">register an enterprise</a>"),
                                        window);
        registerLink->setObjectName(QStringLiteral("SignInPanelRegisterLink"));
        registerLink->setAlignment(Qt::AlignCenter);
        registerLink->setTextFormat(Qt::RichText);
        registerLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse
                                              | Qt::LinksAccessibleByKeyboard);
        layout->addWidget(m_text);
        layout->addWidget(m_reason);
        layout->addWidget(button);
        layout->addWidget(registerLink);
        // The enterprise wizard's two entries, posted to the main program as
        // a login panel posts them: 4907 creates an enterprise, 4908 joins one.
        auto *wizardLinks = new QLabel(QStringLiteral("<a href=\"4907\">create an enterprise</a>"
                                                      " &nbsp; <a href=\"4908\">join an enterprise</a>"),
                                       window);
        wizardLinks->setObjectName(QStringLiteral("SignInPanelWizardLinks"));
        wizardLinks->setAlignment(Qt::AlignCenter);
        wizardLinks->setTextFormat(Qt::RichText);
        // The href of the clicked link arrives as the argument of linkActivated, so the numbers in
        // the markup above have to match those openEnterpriseWizard() compares with.
        wizardLinks->setTextInteractionFlags(Qt::LinksAccessibleByMouse
                                             | Qt::LinksAccessibleByKeyboard);
        layout->addWidget(wizardLinks);
        connect(button, &QPushButton::clicked, this, &StandinLogin::logIn);
        connect(registerLink, &QLabel::linkActivated, this, &StandinLogin::openEnterpriseRegister);
        connect(wizardLinks, &QLabel::linkActivated, this, &StandinLogin::openEnterpriseWizard);
        // Closing the login window ends the program, as closing the real one does.
        connect(window, &QObject::destroyed, qApp, &QCoreApplication::quit);
        m_window = window;
    }
    // Set on each call, not just when the window is built, because useAccount() may have changed
    // the account since the last request.
    m_text->setText(action + QLatin1Char('\n') + textOf(m_login, "account"));
    m_reason->clear();
    WindowPlacement::centreOnMainWindow(m_window);
    m_window->show();
    if (m_login.value(QLatin1String("auto")).toBool() && action == QLatin1String("newlogin"))
        logIn();
}

namespace {

// inherits() compares class names through the meta-object, so no header of that class is needed.
// The result is null while no such window exists.
QWidget *standinMainWindowObject()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->inherits("CMainWindowNew"))
            return window;
    }
    return nullptr;
}

} // namespace

void StandinLogin::openEnterpriseRegister()
{
    // A login panel reaches the main window's slots by name, through its
    // meta-object, as it reaches no header of the main program. Before a
    // login the window object is made by the main program's first event, so
    // the panel asks its not-logged-in question (4464) first.
    if (!standinMainWindowObject())
        m_poster(4464, QByteArray());
    // Queued behind the 4464 posted above, so the main program can handle that event first. The
    // window is looked up again inside for the same reason, and the call is dropped if this object
    // is gone by then.
    QMetaObject::invokeMethod(
        this,
        [] {
            if (QWidget *window = standinMainWindowObject())
                QMetaObject::invokeMethod(window, "slot_openEnterpriseRegisterForm");
            else
                qWarning("standin SignInPanel: no main window to open the enterprise registration");
        },
        Qt::QueuedConnection);
}

void StandinLogin::openEnterpriseWizard(const QString &link)
{
    if (link == QLatin1String("4907"))
        m_poster(4907, QByteArray());
    else if (link == QLatin1String("4908"))
        m_poster(4908, QByteArray());
}

// One request runs at a time: a second click, or a second "newlogin" with "auto" set, returns here
// until loginFinished() clears the flag.
void StandinLogin::logIn()
{
    if (m_loggingIn)
        return;
    m_loggingIn = true;
    if (m_reason)
        m_reason->clear();
    // Through the program's proxy settings, as the program's own requests go.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QUrlQuery form;
    // Encoded before QUrlQuery sees the text, because QUrlQuery leaves a plus sign as it is and a
    // form reader takes that for a space. The password "a+b" becomes "a%2Bb" and stays so in the
    // fully encoded form.
    const auto encoded = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    form.addQueryItem(QStringLiteral("loginName"), encoded(textOf(m_login, "account")));
    form.addQueryItem(QStringLiteral("password"), encoded(textOf(m_login, "password")));
    QNetworkRequest request { QUrl(getUrlIdsLogin()) };
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // After ten seconds without data the request ends with an error. finished() is still emitted
    // then, so the flag is cleared and the button works again.
    request.setTransferTimeout(10000);
    askForStoredBody(&request);
    QNetworkReply *reply
        = m_network->post(request, form.toString(QUrl::FullyEncoded).toLatin1());
    connect(reply, &QNetworkReply::finished, this, [this, reply] { loginFinished(reply); });
}

void StandinLogin::loginFinished(QNetworkReply *reply)
{
    // The reply is deleted later, not at once: this runs inside its own signal, and handOver()
    // still reads its cookies.
    reply->deleteLater();
    m_loggingIn = false;
    QString reason;
    // A body that is not JSON gives an empty object, which succeeded() refuses. A network error
    // takes precedence over what the body says.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    if (reply->error() != QNetworkReply::NoError)
        reason = reply->errorString();
    else if (!succeeded(answer))
        reason = answer.value(QLatin1String("msg")).toString(QStringLiteral("login refused"));
    if (!reason.isEmpty()) {
        qWarning("standin SignInPanel: login failed: %s", qPrintable(reason));
        if (m_reason)
            m_reason->setText(reason);
        return;
    }
    // The context gets the user before the events announce the login, so whoever handles them
    // finds the user there.
    handOver(answer.value(QLatin1String("data")).toObject(), reply);
    if (m_window) {
        // A login closes the window without ending the program.
        m_window->disconnect(qApp);
        m_window->close();
    }
    postLoginEvents();
}

void StandinLogin::handOver(const QJsonObject &data, QNetworkReply *reply)
{
    if (!m_context)
        return;
    if (CPassportLoginServer *passport = m_context->getPassportLoginServer()) {
        passport->setAuthId(textOf(data, "imAuthId"));
        // Without cookies in the answer the list is empty and the passport keeps its values.
        // Cookies are matched by the names CommonFun gives; others are skipped.
        const auto cookies = reply->header(QNetworkRequest::SetCookieHeader)
                                 .value<QList<QNetworkCookie>>();
        for (const QNetworkCookie &cookie : cookies) {
            const QString name = QString::fromLatin1(cookie.name());
            const QString value = QString::fromLatin1(cookie.value());
            if (name == CommonFun::getTgcCookieName())
                passport->setTGC(value);
            else if (name == CommonFun::getRememberMeCookieName())
                passport->setRemCookie(value);
        }
    }

    QString userId = textOf(m_login, "userId");
    if (userId.isEmpty())
        userId = textOf(data, "userId");
    // One record serves repeated logins, so the pointer the context already holds stays valid. It
    // belongs to this object.
    if (!m_user)
        m_user = new LoginUserInfo;
    m_user->userId = userId;
    m_user->companyCode = textOf(m_login, "company");
    m_context->setLoginUserInfo(m_user);
    // The user's folder and settings, as a login panel loads them, and the
    // user's databases, which it opens for the whole program.
    if (UserSettingData *settings = m_context->getUserSettings()) {
        // The data path is asked for after the user's settings are loaded. Databases that do not
        // open are logged, and the login goes on.
        settings->loadUserSettings(userId);
        if (!DB::openDB(userId, settings->getAbsoluteDataPath(), true))
            qWarning("standin SignInPanel: the user's databases did not open");
    }

    MyProfileData profile;
    profile.jid = userId;
    profile.card.userId = userId;
    profile.card.nickName = textOf(m_login, "name");
    profile.card.mobile = textOf(m_login, "mobile");
    profile.card.companyCode = textOf(m_login, "company");
    profile.card.employeeCode = textOf(m_login, "account");
    profile.card.setPhotoName(textOf(m_login, "avatar"));
    profile.card.lableObjectID = textOf(m_login, "frame");
    m_context->setMyProfile(profile);
}

void StandinLogin::postLoginEvents()
{
    // Stays null when the record kind is unknown; 4174 then carries the address 0. Otherwise the
    // address travels in the payload and no pointer to the record is kept here.
    LoginConfigData *config = nullptr;
    if (const StandinDecode::RecordKind *kind = StandinDecode::recordKind(QStringLiteral("LoginConfigData"))) {
        QJsonObject fields;
        fields.insert(QStringLiteral("accountName"), textOf(m_login, "account"));
        fields.insert(QStringLiteral("userId"), m_user ? m_user->userId : QString());
        // The same value and the same default of 1 go into 4177 below; change both together.
        fields.insert(QStringLiteral("status"), m_login.value(QLatin1String("showType")).toInt(1));
        fields.insert(QStringLiteral("agent"), m_login.value(QLatin1String("agent")).toBool());
        fields.insert(QStringLiteral("mobileLogin"),
                      m_login.value(QLatin1String("mobileLogin")).toBool());
        config = static_cast<LoginConfigData *>(kind->create(fields));
    }
    // Going through QVariant turns true into "true" and 1 into "1", where toString() on the JSON
    // value itself would give an empty text.
    QMap<QString, QString> switches;
    const QJsonObject switchTexts = m_login.value(QLatin1String("switches")).toObject();
    for (auto it = switchTexts.constBegin(); it != switchTexts.constEnd(); ++it)
        switches.insert(it.key(), it.value().toVariant().toString());

    m_poster(4174, payloadOf(qint64(quintptr(config))));
    // The service's switches come with the login, before its success: what
    // the main program does at the login follows them, not the all-on
    // defaults of a program that has not heard them yet.
    m_poster(4600, payloadOf(switches));
    m_poster(4212, QByteArray());
    m_poster(4177, payloadOf(qint32(m_login.value(QLatin1String("showType")).toInt(1))));
    m_poster(4134, payloadOf(true));
    m_poster(4121, QByteArray());
    m_poster(4683, QByteArray());
    m_poster(4198, payloadOf(QString()));
    // These come last, in fixture order. A malformed one is logged and skipped: of three with a
    // bad second, the first and third are posted.
    for (const QJsonValue &value : m_afterLogin) {
        const QJsonObject event = value.toObject();
        QByteArray payload;
        QString error;
        if (!StandinPush::buildPayload(event, &payload, &error)) {
            qWarning("standin SignInPanel: afterLogin refused: %s", qPrintable(error));
            continue;
        }
        m_poster(event.value(QLatin1String("code")).toInt(), payload);
    }
}
