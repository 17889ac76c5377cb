#pragma once

#include "qcefview/cefviewbrowserapp/qcefviewbrowserapp.h"

// The one browser delegate present: it acts on no event.
namespace QCefViewDefaultBrowserDelegate {

class BrowserDelegate : public QCefViewBrowserApp::BrowserDelegate
{
public:
    void OnContextInitialized(const std::shared_ptr<QCefViewBrowserApp> &app) override;
    void OnBeforeChildProcessLaunch(const std::shared_ptr<QCefViewBrowserApp> &app,
                                    QStringList *commandLine) override;
    void OnRenderProcessThreadCreated(const std::shared_ptr<QCefViewBrowserApp> &app,
                                      QVariantList *extraInfo) override;

    // How often OnContextInitialized has been called.
    int contextInitializedCount() const { return m_contextInitialized; }

private:
    int m_contextInitialized = 0;
};

// Adds one default delegate to the set.
void createDelegates(QCefViewBrowserApp::BrowserDelegateSet *delegates);

} // namespace QCefViewDefaultBrowserDelegate
