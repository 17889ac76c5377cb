#include "qcefview/ccefmanager.h"

#include "bridgescript.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "pagekindtable.h"
#include "qcefview/ccefstartupconfig.h"
#include "qcefview/cefviewbrowserapp/localreadinterceptor.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserapp.h"
#include "qcefview/cookiestoremirror.h"

#include <QCoreApplication>
#include <QSettings>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

const char kEngineFlagsVar[] = "QTWEBENGINE_CHROMIUM_FLAGS";
const char kProcessPathVar[] = "QTWEBENGINEPROCESS_PATH";

// An address the engine can take as one switch value.
bool isUsableProxyAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    for (const QChar character : address) {
        if (character.isSpace())
            return false;
    }
    return true;
}

} // namespace

CCefManager::CCefManager()
    : m_bridgeRows(PageKindTable::rows())
{ }

CCefManager *CCefManager::getInstance()
{
    static CCefManager instance;
    return &instance;
}

void CCefManager::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCefViewBrowserApp::OnRegisterCustomSchemes();
}

void CCefManager::initializeCef()
{
    ++m_useCount;
    if (m_useCount > 1 || m_engineStarted)
        return;
    startEngine();
}

void CCefManager::uninitializeCef()
{
    if (m_useCount <= 0)
        return; // nothing to give back
    --m_useCount;
    if (m_useCount > 0)
        return;
    releaseCef();
    m_app.reset();
}

void CCefManager::releaseCef()
{
    IMLOG_DEBUG << "releaseCef";
}

void CCefManager::readProxySettings()
{
    QSettings settings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    m_proxyType = settings.value(QStringLiteral("/type/agenttype/")).toInt();
    if (m_proxyType < 1 || m_proxyType > 3) {
        // Type 0 keeps what the members held.
        m_proxyType = 0;
        return;
    }
    const QString group = QStringLiteral("NetSetting%1").arg(m_proxyType);
    m_proxyIp = settings.value(QLatin1Char('/') + group + QStringLiteral("/ip")).toString();
    m_proxyPort = settings.value(QLatin1Char('/') + group + QStringLiteral("/port")).toUInt();
    m_proxyUserName
        = settings.value(QLatin1Char('/') + group + QStringLiteral("/username")).toString();
    m_proxyCode = settings.value(QLatin1Char('/') + group + QStringLiteral("/code")).toString();
    if (!isUsableProxyAddress(m_proxyIp) || m_proxyPort == 0 || m_proxyPort > 65535) {
        IMLOG_WARN << QStringLiteral("proxy group %1 has no usable address or port; the web "
                                     "engine connects directly")
                              .arg(group);
        m_proxyType = 0;
    }
}

QByteArray CCefManager::combinedEngineFlags(const QByteArray &existing,
                                            const QStringList &switches)
{
    QByteArray flags = existing.trimmed();
    for (const QString &engineSwitch : switches) {
        if (!flags.isEmpty())
            flags += ' ';
        flags += engineSwitch.toUtf8();
    }
    return flags;
}

void CCefManager::startEngine()
{
    m_engineStarted = true;
    readProxySettings();
    const CCefStartupConfig &config = CCefStartupConfig::instance();
    // Both variables are read once, when the engine's first object is made.
    qputenv(kProcessPathVar, config.subprocessPathVariable());
    m_app = std::make_shared<QCefViewBrowserApp>();
    QStringList switches;
    m_app->OnBeforeCommandLineProcessing(&switches);
    qputenv(kEngineFlagsVar, combinedEngineFlags(qgetenv(kEngineFlagsVar), switches));
    IMLOG_INFO << QStringLiteral("web engine starting: sub-process %1, proxy type %2")
                          .arg(config.subprocessPath)
                          .arg(m_proxyType);

    // No storage name: off the record, nothing on disk.
    auto *profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setHttpUserAgent(config.userAgent);
    profile->setHttpAcceptLanguage(config.locale);
    m_profile = profile;
    // Requests of contents no page holds read no more than the pages showing
    // their top document; each page's own interceptor judges the rest.
    profile->setUrlRequestInterceptor(new LocalReadInterceptor(nullptr, profile));
    m_cookieMirror = new CookieStoreMirror(profile->cookieStore(), profile);
    installBridgeScripts();
    m_app->OnContextInitialized(profile);
    // The exit: every page still alive goes while the engine and the
    // application are whole, then the profile. Later, once the application
    // object is being destroyed, deleting a page crashes in the scene graph.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &CCefManager::releaseProfile);
}

void CCefManager::trackPage(QWebEnginePage *page)
{
    m_pages.removeAll(nullptr);
    m_pages.append(page);
}

QList<QWebEnginePage *> CCefManager::trackedPages() const
{
    QList<QWebEnginePage *> pages;
    for (const QPointer<QWebEnginePage> &page : m_pages) {
        if (page)
            pages << page.data();
    }
    return pages;
}

void CCefManager::releaseProfile()
{
    while (!m_pages.isEmpty()) {
        const QPointer<QWebEnginePage> page = m_pages.takeLast();
        // The widget showing it goes first, as at a view's own end; a popup
        // window takes its page along.
        if (page)
            delete page->view();
        delete page.data();
    }
    delete m_profile.data();
}

void CCefManager::setBridgeRows(const QVector<PageKind> &rows)
{
    m_bridgeRows = rows;
    installBridgeScripts();
}

void CCefManager::installBridgeScripts()
{
    if (!m_profile)
        return;
    QWebEngineScriptCollection *scripts = m_profile->scripts();
    const auto install = [scripts](const QString &name, const QString &source, quint32 world) {
        for (const QWebEngineScript &old : scripts->findScripts(name))
            scripts->remove(old);
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(true);
        script.setWorldId(world);
        scripts->insert(script);
    };
    // The isolated half first: it listens before the page-visible half exists.
    install(QStringLiteral("tovane-bridge-isolated"),
            BridgeScript::isolatedWorldSource(m_bridgeRows), QWebEngineScript::ApplicationWorld);
    install(QStringLiteral("tovane-bridge-main"), BridgeScript::mainWorldSource(m_bridgeRows),
            QWebEngineScript::MainWorld);
}
