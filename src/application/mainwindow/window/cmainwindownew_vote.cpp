// Sharing a vote card to the colleague circle.
#include "window/cmainwindownew.h"

#include "core/maineventprocess.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/feed/dynamicvotecard.h"

#include <QDataStream>

void CMainWindowNew::shareVoteToCircle(const DynamicVoteCard &card)
{
    // The feed panel frees the copy the request names; a request that reaches
    // no panel leaves it to us.
    auto *copy = new DynamicVoteCard(card);
    QByteArray request;
    QDataStream out(&request, QIODevice::WriteOnly);
    out << qint64(quintptr(copy));
    slot_showMainWindow();
    showDynamicPanelWithData(request, 1);
    const bool handedOver = PluginManager::instance()->isLoaded(QLatin1String(PLUGIN_ID_FEEDPANEL))
        && (MainEventProcess::isFeatureEnabled(0) || MainEventProcess::isFeatureEnabled(13));
    if (!handedOver)
        delete copy;
}
