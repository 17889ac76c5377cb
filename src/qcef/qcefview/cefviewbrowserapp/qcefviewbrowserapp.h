#pragma once

#include <QStringList>
#include <QVariantList>

#include <memory>
#include <set>

class QWebEngineProfile;

// The browser-process application: builds the engine's switches from the
// user's proxy choice, registers the "qcef" scheme and, once the shared
// profile exists, installs the scheme's handler and gives the browser
// delegates their turn. The engine here reports no child-process events, so
// of the delegates' operations only OnContextInitialized is ever called.
class QCefViewBrowserApp : public std::enable_shared_from_this<QCefViewBrowserApp>
{
public:
    // Hears the browser process's events; every operation does nothing by default.
    class BrowserDelegate
    {
    public:
        virtual ~BrowserDelegate();
        virtual void OnContextInitialized(const std::shared_ptr<QCefViewBrowserApp> &app);
        virtual void OnBeforeChildProcessLaunch(const std::shared_ptr<QCefViewBrowserApp> &app,
                                                QStringList *commandLine);
        virtual void OnRenderProcessThreadCreated(const std::shared_ptr<QCefViewBrowserApp> &app,
                                                  QVariantList *extraInfo);
    };
    // Ordered by the delegates' identity, as the engine's set was.
    using BrowserDelegateSet = std::set<std::shared_ptr<BrowserDelegate>>;

    // Appends the engine's switches, in order: one render process for every
    // view, then the proxy switch.
    void OnBeforeCommandLineProcessing(QStringList *commandLine) const;
    // Registers the "qcef" scheme; runs before the application object exists.
    static void OnRegisterCustomSchemes();
    // Called once the shared profile exists: fills the delegate set, installs
    // the scheme's handler on the profile and tells every delegate.
    void OnContextInitialized(QWebEngineProfile *profile);

    const BrowserDelegateSet &delegates() const { return m_delegates; }

private:
    // "--no-proxy-server" for type 0, "--proxy-server=<address>:<port>" for
    // types 1 and 3, the same with "socks5://" for type 2. No credentials.
    static void appendProxySwitches(QStringList *commandLine);

    BrowserDelegateSet m_delegates;
};
