/*
 * Sets up the web engine in stages: command-line switches and scheme registration come first, then
 * the scheme's handler and the delegates once a profile exists. The proxy settings are read from
 * CCefManager while the switches are built, so a later change there does not reach a list already
 * filled.
 */
#include "qcefview/cefviewbrowserapp/qcefviewbrowserapp.h"

#include "qcefview/ccefmanager.h"
#include "qcefview/cefviewbrowserapp/qcefviewdefaultbrowserdelegate.h"
#include "qcefview/cefviewbrowserapp/schemehandlers/qcefviewdefaultschemehandler.h"

QCefViewBrowserApp::BrowserDelegate::~BrowserDelegate() = default;

void QCefViewBrowserApp::BrowserDelegate::OnContextInitialized(
        const std::shared_ptr<QCefViewBrowserApp> &)
{
}

void QCefViewBrowserApp::BrowserDelegate::OnBeforeChildProcessLaunch(
        const std::shared_ptr<QCefViewBrowserApp> &, QStringList *)
{
}

void QCefViewBrowserApp::BrowserDelegate::OnRenderProcessThreadCreated(
        const std::shared_ptr<QCefViewBrowserApp> &, QVariantList *)
{
}

void QCefViewBrowserApp::OnBeforeCommandLineProcessing(QStringList *commandLine) const
{
    // Spell checking is off by default here, and the engine keeps web
    // security: the other switches of the original have no place.
    commandLine->append(QStringLiteral("--renderer-process-limit=1"));
    appendProxySwitches(commandLine);
}

void QCefViewBrowserApp::OnRegisterCustomSchemes()
{
    QCefViewDefaultSchemeHandler::registerScheme();
}

void QCefViewBrowserApp::OnContextInitialized(QWebEngineProfile *profile)
{
    // The set must be filled before the loop below, which tells only the delegates it finds there.
    QCefViewDefaultBrowserDelegate::createDelegates(&m_delegates);
    // The engine's cookie store takes http and https cookies by itself.
    QCefViewDefaultSchemeHandler::registerSchemeFactory(profile);
    // shared_from_this needs the object to be owned by a shared_ptr already; a delegate may keep
    // the pointer it is given.
    const std::shared_ptr<QCefViewBrowserApp> self = shared_from_this();
    for (const std::shared_ptr<BrowserDelegate> &delegate : m_delegates)
        delegate->OnContextInitialized(self);
}

void QCefViewBrowserApp::appendProxySwitches(QStringList *commandLine)
{
    CCefManager *manager = CCefManager::getInstance();
    const int type = manager->proxyType();
    const QString server = manager->proxyIp() + QLatin1Char(':')
        + QString::number(manager->proxyPort());
    switch (type) {
    case 0:
        commandLine->append(QStringLiteral("--no-proxy-server"));
        break;
    case 1:
    case 3:
        commandLine->append(QStringLiteral("--proxy-server=") + server);
        break;
    case 2:
        commandLine->append(QStringLiteral("--proxy-server=socks5://") + server);
        break;
    default:
        break;
    }
}
