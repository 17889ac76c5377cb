// The buttons of the emoticon panel that the service feeds: the cloud set,
// the promotion set, the add-pack button and one button per added emoji
// pack. Here they switch to their pages; what the pages show is filled by
// the cloud, promotion and pack parts of the panel.
#include "panel/cimageselect.h"
#include "ui_cimageselect.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "custom/emoticonlog.h"

#define SERVICE_LOG(level) EMOTICON_LOG("CImageSelect", (level))

namespace {

enum ServicePage { ServiceCloudPage = 7, ServicePromotionPage = 8, ServicePackPage = 9 };

} // namespace

void CImageSelect::setPromotionEmoticon(bool enabled, const QString &iconId)
{
    m_promotionIconId = iconId;
    m_promotionEnabled = enabled;
}

void CImageSelect::refreshGroups()
{
    const int page = ui->stackedWidget->currentIndex();
    if (page == 1 || page == 2 || page == ServiceCloudPage || page == ServicePromotionPage || page == ServicePackPage)
        setIndex();
    const QStringList groups = CEmoticonManager::instance()->getGroupList();
    if (groups != m_customGroups) {
        m_customGroups = groups;
        rebuildAllGroups();
        showGroupButtons(0);
    }
}

void CImageSelect::openPackManager()
{
    SERVICE_LOG(2) << "CImageSelect::openPackManager()";
}

void CImageSelect::showCloudPage()
{
    ui->stackedWidget->setCurrentIndex(ServiceCloudPage);
}

void CImageSelect::showPromotionPage()
{
    ui->stackedWidget->setCurrentIndex(ServicePromotionPage);
}

void CImageSelect::showAddedEmotionPackage(const QString &packetId)
{
    SERVICE_LOG(2) << "entry fun CImageSelect::showAddedEmotionPackage(),package=" << packetId;
    ui->stackedWidget->setCurrentIndex(ServicePackPage);
}

void CImageSelect::addCloudPictures()
{
}

void CImageSelect::reportPackUsage(const QString &code)
{
    Q_UNUSED(code);
}
