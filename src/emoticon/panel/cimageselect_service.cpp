// What the emoticon panel asks of the service around its pages: refreshing
// the groups and the own packs, adding pictures to the cloud set and the
// usage report of a pack emoticon. The pages themselves are in
// cimageselect_servicepages.cpp.
#include "panel/cimageselect.h"
#include "ui_cimageselect.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "emojipack/emojiplatform.h"
#include "json/jsonaccess.h"
#include "panel/addfolderhistory.h"
#include "settings/chttpsubmitlog.h"

#include <QFileDialog>
#include <QPointer>

namespace {

enum ServicePage { ServiceCloudPage = 7, ServicePromotionPage = 8, ServicePackPage = 9 };

} // namespace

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

void CImageSelect::addCloudPictures()
{
    QPointer<CImageSelect> self(this);
    const QStringList files = QFileDialog::getOpenFileNames(
        nullptr, tr("selectpic"), AddFolderHistory::folder(),
        tr("imageFile") + QStringLiteral("(*.png *.xpm *.jpg *.jpeg *.ico *.gif *.bmp)"));
    if (!self)
        return;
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
