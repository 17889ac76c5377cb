/*
 * Supplies the default browser delegate, whose only effect is to count the calls of
 * OnContextInitialized; the other two events are taken and ignored.
 */
#include "qcefview/cefviewbrowserapp/qcefviewdefaultbrowserdelegate.h"

namespace QCefViewDefaultBrowserDelegate {

void BrowserDelegate::OnContextInitialized(const std::shared_ptr<QCefViewBrowserApp> &)
{
    ++m_contextInitialized;
}

void BrowserDelegate::OnBeforeChildProcessLaunch(const std::shared_ptr<QCefViewBrowserApp> &,
                                                 QStringList *)
{
}

void BrowserDelegate::OnRenderProcessThreadCreated(const std::shared_ptr<QCefViewBrowserApp> &,
                                                   QVariantList *)
{
}

void createDelegates(QCefViewBrowserApp::BrowserDelegateSet *delegates)
{
    // Each call makes a new delegate, with its own count from 0.
    delegates->insert(std::make_shared<BrowserDelegate>());
}

} // namespace QCefViewDefaultBrowserDelegate
