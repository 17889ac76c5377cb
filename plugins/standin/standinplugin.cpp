/*
 * Plays one plug-in on the main program's event bus, with STANDIN_NAME choosing which panel, login
 * or file transfer it takes on. customEvent() is the centre: it decodes an incoming event, frees
 * the records it carries, writes the fixture's reply into it and passes the description to
 * record(), whose eventRecorded signal in turn feeds the panels. Events going the other way, from
 * buttons, the login and the push feed, pass through postAs() to m_bus. setEventManager() has to
 * supply that bus first, since events posted without one are dropped, and setGlobalData() the
 * context, without which the push feed is not asked.
 */
#include "standinplugin.h"

#include "baseevent.h"
#include "core/appcontext.h"
#include "core/storedbody.h"
#include "eventmanager.h"
#include "pluginids.h"
#include "standinchatpanel.h"
#include "standindecode.h"
#include "standinfiletransfer.h"
#include "standinlogin.h"
#include "standinpush.h"
#include "standinsettingswindow.h"
#include "standintitlebuttons.h"
#include "standinvotestrip.h"
#include "windowplacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// Where the service stand-in keeps the pushes (FakePushFeed), asked every
// quarter second; an answer that takes longer than a few seconds is given up.
namespace FakePushFeedAddress {
const char host[] = "pushes.tovane.test";
const char path[] = "/pushes";
} // namespace FakePushFeedAddress
const int kFeedPollMs = 250;
const int kFeedTimeoutMs = 3000;

// The login requests carrying a password, and its position among the values.
int passwordPosition(int code)
{
    // Positions count from zero and follow the order noteLoginRequest() reads: 4205 holds phone
    // and password, so 1; 4206 holds company code, account and password, so 2. Any other code
    // gives -1.
    switch (code) {
    case 4205:
        return 1;
    case 4206:
        return 2;
    default:
        return -1;
    }
}

// What the record file keeps of an event: a password becomes its SHA-256, and
// the raw payload holding it is left out.
QJsonObject withoutSecrets(const QJsonObject &event)
{
    const int position = passwordPosition(event.value(QLatin1String("code")).toInt());
    if (position < 0)
        return event;
    // Works on a copy, so the list and the signal in record() keep the event as it was described.
    QJsonObject stored = event;
    stored.remove(QStringLiteral("payload"));
    QJsonArray args = stored.value(QLatin1String("args")).toArray();
    // Just the one value is replaced: for 4206 the third argument becomes "sha256:" and 64 hex
    // digits, while the company code and account stay readable. With fewer arguments than that
    // there is nothing to replace.
    if (position < args.size()) {
        QJsonObject arg = args.at(position).toObject();
        const QByteArray secret = arg.value(QLatin1String("value")).toString().toUtf8();
        arg.insert(QStringLiteral("value"),
                   QStringLiteral("sha256:")
                       + QString::fromLatin1(
                           QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex()));
        args.replace(position, arg);
        stored.insert(QStringLiteral("args"), args);
    }
    return stored;
}

// The main window, which owns the plug-in's dialogs; null before it is made.
QWidget *mainWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String(WindowPlacement::kMainWindowName))
            return top;
    }
    return nullptr;
}

} // namespace

StandinPlugin::StandinPlugin()
    : m_name(QStringLiteral(STANDIN_NAME))
    , m_fixture(StandinFixture::load(m_name))
{
    // Done before anything else is built, so that the certificate is in place when the login or
    // the push feed makes its first request.
    trustFixtureCertificate();
    // Without a "login" section m_login stays null, and showLoginWindow() falls back to a bare
    // window that shows the action.
    if (m_name == QLatin1String("SignInPanel") && !m_fixture.login().isEmpty()) {
        m_login = new StandinLogin(
            m_fixture.login(), m_fixture.afterLogin(),
            [this](int code, const QByteArray &payload) { postToMain(code, payload); }, this);
    }
    if (m_name == QLatin1String("SlabCore")) {
        m_fileTransfer = new StandinFileTransfer(
            m_name, [this](int code, const QByteArray &payload) { postToMain(code, payload); },
            this);
    }
}

void StandinPlugin::trustFixtureCertificate()
{
    const QString path = m_fixture.trustedCertificate();
    if (path.isEmpty())
        return;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path);
    if (certificates.isEmpty()) {
        qWarning("standin %s: no certificate in %s", qPrintable(m_name), qPrintable(path));
        return;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(config);
}

// The sender is the fixture's plug-in id if it names one, else the built-in one; pluginId() makes
// the same choice.
void StandinPlugin::postToMain(int code, const QByteArray &payload)
{
    const QString overridden = m_fixture.pluginId();
    auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                overridden.isEmpty() ? QString::fromLatin1(STANDIN_GUID)
                                                     : overridden);
    // Marks the event as one that waits for no answer; customEvent() reads the same flag to tell a
    // query from a notice.
    event->async = true;
    postAs(event);
}

StandinPlugin::~StandinPlugin()
{
    // Reply records whose signature says the replier keeps them were collected by customEvent().
    // They live until now, because the asker may use the address after the reply, and each is
    // freed by the kind it was made with.
    for (const StandinDecode::RecordRef &kept : qAsConst(m_keptRecords))
        kept.kind->destroy(reinterpret_cast<void *>(quintptr(kept.address)));
    if (m_loginWindow) {
        // Cuts the link from the window's destruction to quit(), so that deleting the plug-in does
        // not end the program.
        m_loginWindow->disconnect(qApp);
        delete m_loginWindow.data();
    }
    // Null if the window was never made or if the main window, its parent, has deleted it already;
    // deleting null does nothing.
    delete m_settingsWindow.data();
    // A window that took the panel deletes it; an untaken one is ours.
    if (m_panel && !m_panel->parent())
        delete m_panel.data();
}

// Makes the panel once. A second call returns the same widget without a second set of title
// buttons, and ignores the parent it is given.
QWidget *StandinPlugin::createWidget(QWidget *parent)
{
    if (!m_panel && m_name == QLatin1String("TalkPanel")) {
        m_panel = makeChatPanel(parent);
    } else if (!m_panel && m_name == QLatin1String("FeedPanel")) {
        m_panel = makeFeedPanel(parent);
    } else if (!m_panel) {
        const QString caption = m_fixture.caption();
        auto *label = new QLabel(caption.isEmpty() ? m_name : caption, parent);
        label->setObjectName(m_name + QStringLiteral("Panel"));
        label->setAlignment(Qt::AlignCenter);
        m_panel = label;
    } else {
        return m_panel;
    }
    // The window embeds the panel as a tab's page: the panel brings the
    // window's minimise, maximise and close buttons, as every tab has them.
    QPointer<StandinPlugin> plugin(this);
    new StandinTitleButtons(
        [plugin](int code) {
            // A window may keep the panel longer than the plug-in lives; the guarded pointer then
            // turns a click into nothing.
            if (plugin)
                plugin->postToMain(code, QByteArray());
        },
        m_panel);
    return m_panel;
}

QWidget *StandinPlugin::makeChatPanel(QWidget *parent)
{
    const QString caption = m_fixture.caption();
    auto *panel = new StandinChatPanel(caption.isEmpty() ? m_name : caption, parent);
    panel->setObjectName(m_name + QStringLiteral("Panel"));
    // Both connections end with the plug-in: a window may keep the panel.
    connect(panel->emoticonButton(), &QPushButton::clicked, this, [this, panel] {
        // The picker for the fixture's chat, kind 0, with the custom entry,
        // kept on screen.
        QByteArray payload;
        // The stream holds bare values, so their order and types are the format of 4806; changing
        // either makes the receiver misread all that follows.
        QDataStream out(&payload, QIODevice::WriteOnly);
        out << m_fixture.chatId() << panel->pickerPoint() << 0 << true << true;
        const QString overridden = m_fixture.pluginId();
        auto *event = new BaseEvent(4806, payload, QLatin1String(PLUGIN_ID_MAIN),
                                    overridden.isEmpty() ? QString::fromLatin1(STANDIN_GUID)
                                                         : overridden);
        event->async = true;
        postAs(event);
    });
    connect(panel->calendarLink(), &QPushButton::clicked, this, [this] {
        // The compact calendar: the page's address and kind 4.
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        out << m_fixture.calendarPage() << qint32(4);
        postToMain(4945, payload);
    });
    auto *strip = makeVoteStrip(4709, true, panel);
    panel->layout()->addWidget(strip);
    // The signal comes at the end of customEvent(), after the request was answered. The panel is
    // the connection's context, so deleting it ends the connection.
    connect(this, &StandinPlugin::eventRecorded, panel, [panel](const QJsonObject &event) {
        const int code = event.value(QLatin1String("code")).toInt();
        if (code != 4807 && code != 4808)
            return;
        // Reading past the end of a JSON array gives an undefined value, which turns into an empty
        // object and then an empty text, so an event with too few arguments shows empty texts.
        const QJsonArray args = event.value(QLatin1String("args")).toArray();
        panel->showSelection(args.at(1).toObject().value(QLatin1String("value")).toString(),
                             args.at(2).toObject().value(QLatin1String("value")).toString());
    });
    return panel;
}

QWidget *StandinPlugin::makeFeedPanel(QWidget *parent)
{
    const QString caption = m_fixture.caption();
    auto *panel = new QWidget(parent);
    panel->setObjectName(m_name + QStringLiteral("Panel"));
    auto *layout = new QVBoxLayout(panel);
    auto *title = new QLabel(caption.isEmpty() ? m_name : caption, panel);
    title->setAlignment(Qt::AlignCenter);
    // Equal stretches above and below keep the title in the middle of the space the vote strip
    // leaves at the bottom.
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
    layout->addWidget(makeVoteStrip(4708, false, panel));
    return panel;
}

// The vote strip: the fixture's cards, and those announced to this stand-in
// (4711 to the chat panel, 4710 to the feed panel) as they arrive.
StandinVoteStrip *StandinPlugin::makeVoteStrip(int launchCode, bool withCentre, QWidget *panel)
{
    // Shared by both panels, with launchCode telling them apart. The callback sends events as
    // postToMain() does, under the same sender id.
    auto *strip = new StandinVoteStrip(
        launchCode, m_fixture.chatId(), withCentre,
        [this](int code, const QByteArray &payload) {
            const QString overridden = m_fixture.pluginId();
            auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                        overridden.isEmpty() ? QString::fromLatin1(STANDIN_GUID)
                                                             : overridden);
            event->async = true;
            postAs(event);
        },
        panel);
    for (const QJsonValue &value : m_fixture.votes()) {
        const QJsonObject vote = value.toObject();
        strip->addCard(vote.value(QLatin1String("id")).toString(),
                       vote.value(QLatin1String("title")).toString(),
                       vote.value(QLatin1String("launcher")).toString());
    }
    // Code and position change together: for 4709 the card is the second argument of 4711, for
    // 4708 the first argument of 4710.
    const int announced = launchCode == 4709 ? 4711 : 4710;
    const int cardArg = launchCode == 4709 ? 1 : 0;
    connect(this, &StandinPlugin::eventRecorded, strip,
            [strip, announced, cardArg](const QJsonObject &event) {
                if (event.value(QLatin1String("code")).toInt() != announced)
                    return;
                // Takes the card from the decoded "fields", not from the record's address:
                // customEvent() has already passed the received records to freeReceived() when
                // this signal is emitted, so the address may no longer be valid.
                const QJsonObject card = event.value(QLatin1String("args"))
                                             .toArray()
                                             .at(cardArg)
                                             .toObject()
                                             .value(QLatin1String("fields"))
                                             .toObject();
                strip->addCard(card.value(QLatin1String("vid")).toString(),
                               card.value(QLatin1String("t")).toString(),
                               card.value(QLatin1String("n")).toString());
            });
    return strip;
}

QObject *StandinPlugin::eventTarget()
{
    return this;
}

// A null manager is accepted: the feed is not started, sendAs() returns false and postAs() deletes
// what it gets.
void StandinPlugin::setEventManager(EventManager *manager)
{
    noteBindingStep(QStringLiteral("setEventManager"));
    m_bus = manager;
    if (m_bus && m_fixture.pollsPushFeed())
        startPushFeed();
}

void StandinPlugin::startPushFeed()
{
    // setEventManager() may be called more than once; the existing timer keeps a second call from
    // doubling the polling.
    if (m_feedTimer)
        return;
    // Through the program's proxy settings, as the program's own requests go.
    m_feedNetwork = new QNetworkAccessManager(this);
    m_feedTimer = new QTimer(this);
    connect(m_feedTimer, &QTimer::timeout, this, &StandinPlugin::pollPushFeed);
    m_feedTimer->start(kFeedPollMs);
}

// Called on each timer tick, but asks again only once the last answer is in: if one takes 900 ms,
// the ticks at 250, 500 and 750 ms do nothing and the one at 1000 ms asks.
void StandinPlugin::pollPushFeed()
{
    // The service pushes to a signed-in client only: nothing before a login.
    if (m_feedAsking || !m_context || !m_context->getLoginUserInfo())
        return;
    QUrl url(QStringLiteral("http://%1%2")
                 .arg(QLatin1String(FakePushFeedAddress::host),
                      QLatin1String(FakePushFeedAddress::path)));
    url.setQuery(QStringLiteral("for=") + m_name);
    QNetworkRequest request(url);
    request.setTransferTimeout(kFeedTimeoutMs);
    askForStoredBody(&request);
    QNetworkReply *reply = m_feedNetwork->get(request);
    // Cleared in the handler below, which also runs after a timeout, so one lost answer does not
    // stop the polling.
    m_feedAsking = true;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_feedAsking = false;
        if (reply->error() != QNetworkReply::NoError) {
            // Logged for the first failure alone; at this polling rate a feed that is down could
            // otherwise fill the log with up to four lines a second.
            if (!m_feedUnreachableNoted)
                qWarning("standin %s: the push feed is unreachable: %s", qPrintable(m_name),
                         qPrintable(reply->errorString()));
            m_feedUnreachableNoted = true;
            return;
        }
        postPushes(reply->readAll());
    });
}

void StandinPlugin::postPushes(const QByteArray &reply)
{
    // An empty reply, or one that is not a JSON array, gives an empty list, and nothing is posted.
    const QJsonArray pushes = QJsonDocument::fromJson(reply).array();
    for (const QJsonValue &value : pushes) {
        const QJsonObject push = value.toObject();
        QByteArray payload;
        QString error;
        // A malformed push is logged and skipped; the ones after it are still posted, in the order
        // of the reply.
        if (!StandinPush::buildPayload(push, &payload, &error)) {
            qWarning("standin %s: refused: %s", qPrintable(m_name), qPrintable(error));
            continue;
        }
        postToMain(push.value(QLatin1String("code")).toInt(), payload);
    }
}

QString StandinPlugin::pluginId()
{
    noteBindingStep(QStringLiteral("pluginId"));
    const QString overridden = m_fixture.pluginId();
    return overridden.isEmpty() ? QString::fromLatin1(STANDIN_GUID) : overridden;
}

void StandinPlugin::setGlobalData(AppContext *context)
{
    noteBindingStep(QStringLiteral("setGlobalData"));
    m_context = context;
    // The login was made in the constructor, before any context was known, so it gets the context
    // here. It needs it by the time a login succeeds.
    if (m_login)
        m_login->setContext(context);
}

// Keeps the first call of each step, so the list shows the order in which the steps first
// happened, however often pluginId() is asked later.
void StandinPlugin::noteBindingStep(const QString &step)
{
    if (!m_bindingSteps.contains(step))
        m_bindingSteps.append(step);
}

QString StandinPlugin::standinName() const
{
    return m_name;
}

// Returns a copy taken under the lock, so the caller can walk it while further events are being
// recorded.
QList<QJsonObject> StandinPlugin::receivedEvents() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void StandinPlugin::clearReceivedEvents()
{
    QMutexLocker lock(&m_mutex);
    m_received.clear();
}

// Delivered before the call returns, and the event stays the caller's, who can then read the
// answer from its payload. False without a bus, or when the event was not handled.
bool StandinPlugin::sendAs(BaseEvent *event)
{
    return m_bus && QCoreApplication::sendEvent(m_bus, event);
}

// Takes over the event, which has to come from new: Qt deletes a posted event after delivery, and
// without a bus it is deleted here.
void StandinPlugin::postAs(BaseEvent *event)
{
    if (m_bus)
        QCoreApplication::postEvent(m_bus, event);
    else
        delete event;
}

bool StandinPlugin::setReply(int code, const QJsonObject &reply)
{
    QString error;
    if (m_fixture.setReply(code, reply, &error))
        return true;
    qWarning("standin %s: reply %d not replaced: %s", qPrintable(m_name), code, qPrintable(error));
    return false;
}

// The order of steps matters: the request's payload is read in full before the reply overwrites
// it, and records are described before they are freed. Events of other types are ignored.
void StandinPlugin::customEvent(QEvent *event)
{
    if (event->type() != BaseEvent::EventType)
        return;
    auto *e = static_cast<BaseEvent *>(event);
    // Both read the payload while it still holds the request. The windows they ask for are queued
    // and do not hold up the reply.
    noteLoginRequest(*e);
    noteSettingsRequest(*e);
    QList<StandinDecode::RecordRef> records;
    // Reads the records through the addresses in the payload and lists them in records for
    // freeReceived() below, so it cannot move after that call.
    QJsonObject json = StandinDecode::describeEvent(*e, &records);
    json.insert(QStringLiteral("receiver"), m_name);

    const StandinDecode::CodeSignature *signature = StandinDecode::signatureOf(e->code, false);
    QJsonArray freed = StandinDecode::freeReceived(signature, records);
    if (m_name == QLatin1String("FeedPanel") && (e->code == 4311 || e->code == 4923)) {
        // A colleague-circle page of kind 1 carries a vote card to share, by
        // the address of a heap copy the feed panel frees.
        bool maximised = false;
        QString argument;
        QByteArray request;
        qint32 kind = 0;
        QDataStream in(e->payload);
        in >> maximised >> argument >> request >> kind;
        // The address sits in a stream of its own inside the request bytes. If either stream is
        // too short the address ends as 0, and nothing is described or freed.
        qint64 address = 0;
        if (in.status() == QDataStream::Ok && kind == 1) {
            QDataStream cardIn(request);
            cardIn >> address;
            if (cardIn.status() != QDataStream::Ok)
                address = 0;
        }
        if (const StandinDecode::RecordKind *card = StandinDecode::recordKind(
                QStringLiteral("DynamicVoteCard"));
            card && address) {
            // The card is described first because destroy() ends its memory; its address then
            // joins those listed under "freed".
            json.insert(QStringLiteral("card"),
                        card->describe(reinterpret_cast<const void *>(quintptr(address))));
            card->destroy(reinterpret_cast<void *>(quintptr(address)));
            freed.append(StandinDecode::addressText(address));
        }
    }
    json.insert(QStringLiteral("freed"), freed);

    // Comes before the reply is written, so the file transfer sees the request's own payload.
    if (m_fileTransfer)
        m_fileTransfer->handle(e->code, e->payload);

    // For a silent code the payload is left as it came, and the entry is marked so that this can
    // be told from an empty reply.
    const bool silent = m_fixture.isSilent(e->code);
    if (silent)
        json.insert(QStringLiteral("silent"), true);
    if (!e->async && !silent) {
        // Never leave the request behind: an unanswered query gets an empty payload.
        qint64 replyRecord = 0;
        QString replyType;
        // The answer goes into the event itself: a sender that used sendEvent() finds it there
        // when its call returns.
        e->payload = m_fixture.hasReply(e->code)
            ? m_fixture.reply(e->code, e->payload, &replyRecord, &replyType)
            : QByteArray();
        json.insert(QStringLiteral("reply"), QString::fromLatin1(e->payload.toHex()));
        // Only replies marked as kept are remembered for the destructor; freeing any other there
        // could clash with a receiver that frees it itself.
        if (replyRecord && signature && signature->replyKept)
            m_keptRecords.append({ StandinDecode::recordKind(replyType), replyRecord });
    }
    // Comes last, so that one entry holds the request, the freed addresses and the reply together.
    record(json);
}

void StandinPlugin::record(const QJsonObject &event)
{
    {
        // The lock covers just the append. It is released before the signal is emitted, so a slot
        // may call receivedEvents() without blocking on the same mutex.
        QMutexLocker lock(&m_mutex);
        m_received.append(event);
    }
    const QString directory = qEnvironmentVariable("TOVANE_STANDIN_RECORD");
    if (!directory.isEmpty()) {
        QFile file(QDir(directory).filePath(m_name + QStringLiteral(".jsonl")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QJsonDocument(withoutSecrets(event)).toJson(QJsonDocument::Compact) + '\n');
    }
    emit eventRecorded(event);
}

// Acts for SignInPanel, and there only if the fixture asks for a window or has a login. Each of
// the three codes has its own payload layout; any other code returns without showing anything.
void StandinPlugin::noteLoginRequest(const BaseEvent &event)
{
    if (m_name != QLatin1String("SignInPanel")
        || (!m_fixture.showsLoginWindow() && !m_login))
        return;
    QString action;
    QDataStream in(event.payload);
    if (event.code == 4179) {
        in >> action;
    } else if (event.code == 4205) {
        // The payload holds the phone number, then the password. The account is replaced at once
        // while the window is only queued, so the window already names the new account.
        action = QStringLiteral("reloginAfterEnterpriseRegister");
        QString phone;
        QString password;
        in >> phone >> password;
        if (m_login)
            m_login->useAccount(QString(), phone, password);
    } else if (event.code == 4206) {
        action = QStringLiteral("reloginAfterChangeMultiCompany");
        // The read order has to stay as it is: company code, account, password.
        QString companyCode;
        QString account;
        QString password;
        in >> companyCode >> account >> password;
        if (m_login)
            m_login->useAccount(companyCode, account, password);
    } else {
        return;
    }
    // Never block inside the request: the window comes once the loop runs.
    QMetaObject::invokeMethod(
        this, [this, action] { showLoginWindow(action); }, Qt::QueuedConnection);
}

void StandinPlugin::noteSettingsRequest(const BaseEvent &event)
{
    if (m_name != QLatin1String("PrefPanel") || event.code != 4306
        || !m_fixture.showsSettingsWindow()
        || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Stays 0 when the payload is empty, so the window opens on page 0.
    qint32 page = 0;
    QDataStream in(event.payload);
    in >> page;
    // The request is answered first; the window comes once the loop runs.
    QMetaObject::invokeMethod(
        this,
        [this, page] {
            // Made on first use and then reused. The main window is looked up here, when the
            // queued call runs, and becomes the parent if it exists by then.
            if (!m_settingsWindow)
                m_settingsWindow = new StandinSettingsWindow(
                    [this](int code) { postToMain(code, QByteArray()); }, mainWindow());
            m_settingsWindow->showPage(page);
        },
        Qt::QueuedConnection);
}

void StandinPlugin::showLoginWindow(const QString &action)
{
    // With a fixture login, StandinLogin shows its own window; what follows is the plain one,
    // which shows the action and offers no way to log in.
    if (m_login) {
        m_login->show(action);
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Closing the window deletes it and clears the pointer; while it is open, a further request
    // just changes its text.
    if (!m_loginWindow) {
        auto *window = new QLabel;
        window->setObjectName(m_name + QStringLiteral("LoginWindow"));
        window->setWindowTitle(m_name);
        window->setAlignment(Qt::AlignCenter);
        window->setMinimumSize(360, 140);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the login window ends the program, as closing the real one does.
        connect(window, &QObject::destroyed, qApp, &QCoreApplication::quit);
        m_loginWindow = window;
    }
    // The cast holds because the window made above, a QLabel, is the one thing assigned to
    // m_loginWindow here; keep the two in step if its type changes.
    static_cast<QLabel *>(m_loginWindow.data())->setText(action);
    m_loginWindow->show();
}
