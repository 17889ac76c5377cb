// The partner applications' windows: the mail container by kind, the
// enterprise-management link in the system browser and the greeting page of
// the activity icon.
#include "cmainwindownew.h"

#include "basedialogex.h"
#include "core/shelllauncher.h"
#include "mainwindowlog.h"
#include "container/ctovanemailcontainer.h"
#include "settings/userconfig.h"
#include "tiplabel.h"
#include "innerbrowserwithnobtn.h"

#include <QPointer>
#include <QUrl>

void CMainWindowNew::openMailContainer(int kind, const QString &url)
{
    auto found = m_mailContainers.find(kind);
    if (found != m_mailContainers.end() && found.value().isNull()) {
        // A window that went without telling: made anew below.
        m_mailContainers.remove(kind);
        found = m_mailContainers.end();
    }
    if (found != m_mailContainers.end()) {
        if (auto *container = qobject_cast<CTovaneMailContainer *>(found.value().data())) {
            container->openUrl(url, kind);
            return;
        }
        m_mailContainers.remove(kind);
    }
    auto *container = new CTovaneMailContainer(kind);
    connect(container, &CTovaneMailContainer::signal_close, this,
            &CMainWindowNew::slot_closeTovaneMailContainer);
    container->openUrl(url, kind);
    m_mailContainers.insert(kind, container);
}

void CMainWindowNew::slot_closeTovaneMailContainer(int nType)
{
    const QPointer<QWidget> container = m_mailContainers.value(nType);
    if (!container)
        return;
    // Already closing when the container itself reports its close: then
    // this close does nothing.
    container->close();
    m_mailContainers.remove(nType);
}

void CMainWindowNew::slot_GetMailThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink)
{
    const int kind = sender() ? sender()->property("type").toInt() : 0;
    if (!bSuccess || strRealLink.isEmpty()) {
        // A link that did not resolve opens nothing: the user is told instead.
        MAINWINDOW_LOG(3) << "partner link of kind " << kind << " not resolved";
        auto *dialog = new BaseDialogEx(nullptr, tr("tip"),
                                        kind == 2 ? tr("offlineretryonline") : tr("mailDisconnect"),
                                        180, 6, 0);
        dialog->execDialog();
        delete dialog;
        return;
    }
    openMailContainer(kind, strRealLink);
}

void CMainWindowNew::slot_GetThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink)
{
    MAINWINDOW_LOG(2) << "entry fun CMainWindowNew::slot_GetThirdPartyRealLinkFinish(),bSuccess="
                      << bSuccess;
    if (!strRealLink.isEmpty()) {
        // Only a web page goes to the system browser; a redirect naming a
        // file or a program's scheme is dropped.
        const QUrl url = QUrl::fromUserInput(strRealLink);
        if (!ShellLauncher::current()->openWebPage(url))
            MAINWINDOW_LOG(4) << "enterprise management link refused, scheme: " << url.scheme();
    }
    MAINWINDOW_LOG(2) << "exit fun CMainWindowNew::slot_GetThirdPartyRealLinkFinish().";
}

void CMainWindowNew::slot_openInnerBrowser()
{
    if (m_pActivityTipLabel) {
        delete m_pActivityTipLabel;
        m_pActivityTipLabel = nullptr;
        UserConfig::setActivityActivityWidgetOpen(true);
    }
    if (m_pInnerBrowser) {
        m_pInnerBrowser->activateWindow();
        m_pInnerBrowser->showNormal();
        m_pInnerBrowser->raise();
        return;
    }
    m_pInnerBrowser = new InnerBrowserWithNoBtn(false);
    m_pInnerBrowser->loadWishPage();
    m_pInnerBrowser->activateWindow();
    m_pInnerBrowser->show();
    m_pInnerBrowser->raise();
    connect(m_pInnerBrowser.data(), &InnerBrowserWithNoBtn::signal_close, this,
            &CMainWindowNew::slot_closeInnerBrowser);
}

void CMainWindowNew::slot_closeInnerBrowser()
{
    m_pInnerBrowser = nullptr;
}
