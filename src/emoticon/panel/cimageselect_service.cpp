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
#include "emojipack/emojiplatform.h"
#include "json/jsonaccess.h"
#include "panel/addfolderhistory.h"
#include "settings/chttpsubmitlog.h"

#include <QFileDialog>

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
    EmojiPlatform::instance()->getSelfEmojiPacket();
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
    const QStringList files = QFileDialog::getOpenFileNames(
        nullptr, tr("selectpic"), AddFolderHistory::folder(),
        tr("imageFile") + QStringLiteral("(*.png *.xpm *.jpg *.jpeg *.ico *.gif *.bmp)"));
    activateWindow();
    showNormal();
    repaint();
    if (files.isEmpty())
        return;
    AddFolderHistory::remember(files.first());
    CEmoticonManager::instance()->addCloudEmoticons(files);
}

void CImageSelect::reportPackUsage(const QString &code)
{
    const AppContext *context = CommonFun::getAppContext();
    const QString packetId = context ? context->findGroupOf(code) : QString();
    if (packetId.isEmpty())
        return;
    const EmojiPacketDetail record = EmojiPlatform::instance()->getSavedEmojiPacketDetail(packetId);
    QString emoticonName;
    for (const EmojiDetail &emoji : record.emojis) {
        if (emoji.emojiId == code) {
            emoticonName = emoji.emojiName;
            break;
        }
    }
    Json::Value report(Json::objectValue);
    report["emoticonId"] = JsonAccess::fromText(code);
    report["emoticonName"] = JsonAccess::fromText(emoticonName);
    report["emoticonsId"] = JsonAccess::fromText(record.packetId);
    report["emoticonsName"] = JsonAccess::fromText(record.name);
    // The client goes by itself once answered; nobody waits for it.
    (new CHttpSubmitLog(nullptr))->submitLog(12, JsonAccess::writeStyled(report));
}
