// The pages of the emoticon panel that the service feeds: the user's cloud
// set (the local list merged with the service's), the promotion set with its
// button picture, one button per added emoji pack with the pack's page, and
// the emoji-pack manager window opened by the add-pack button.
#include "panel/cimageselect.h"
#include "core/boundedimagereader.h"
#include "ui_cimageselect.h"

#include "constants/windowconstants.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/pacedmovie.h"
#include "core/safebasename.h"
#include "cpushbttonwithmenu.h"
#include "custom/cemoticonmanager.h"
#include "custom/emoticonlog.h"
#include "custom/loademotionthread.h"
#include "emojipack/emojipacketpaths.h"
#include "emojipack/emojiplatform.h"
#include "packwindow/cloudemoticonmanagerwidget.h"
#include "panel/cimagetable.h"
#include "records/messages/httptransferrequest.h"
#include "windowplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QScrollBar>
#include <QSet>

#define PAGES_LOG(level) EMOTICON_LOG("CImageSelect", (level))

namespace {

// Positions of the pages in ui->stackedWidget. cimageselect_service.cpp repeats the same numbers
// under its own names, so a page that moves in the form needs both places changed.
enum ServicePageIndex { CloudPageIndex = 7, PromotionPageIndex = 8, PackPageIndex = 9 };

QString setButtonStyle(const QString &picture)
{
    return CImageSelectConstants::GROUP_TAB_STYLE.arg(picture);
}

// A tab's picture from the service, shown through the style sheet, which
// decodes it whole with Qt's own detection: only what the bounds let through.
bool showsOnTab(const QString &picture)
{
    return BoundedImageReader::fitsBounds(picture);
}

// The promotion tab shows its downloaded picture, renamed to its real format
// first; one the bounds refuse leaves the tab as it was.
void showOnPromotionTab(QWidget *tab, const QString &file)
{
    const QString fixed = CommonFun::fixImageSuffix(file, file, true);
    if (showsOnTab(fixed))
        tab->setStyleSheet(setButtonStyle(fixed));
}

QString waitAnimation()
{
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resources/images/SearchFriend/keim_Loading.gif");
}

// Hands the movie back even when its file cannot be played. showCloudPage() takes a set
// m_cloudMovie as the sign of a load under way, so a null here would let a second visit send the
// request again.
QMovie *startWaitAnimation(QWidget *owner, QLabel *label)
{
    auto *movie = new PacedMovie(waitAnimation(), QByteArray(), owner);
    label->setMovie(movie);
    if (movie->isValid())
        movie->start();
    return movie;
}

// Takes the address of the caller's pointer so that it becomes null together with the movie. That
// ends the load-under-way mark, and a call with nothing running returns at once.
void stopWaitAnimation(QMovie **movie)
{
    if (!*movie)
        return;
    (*movie)->stop();
    delete *movie;
    *movie = nullptr;
}

// Panel kinds 2 to 5, both ends included, get no pack buttons; 1 and 6 do.
bool isPackFreeKind(int kind)
{
    return kind >= 2 && kind <= 5;
}

} // namespace

// To be called once for a panel: a second call would connect each signal again, and the slots
// would run twice for one answer.
void CImageSelect::connectServicePages()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    connect(manager, &CEmoticonManager::signal_getCloudEmotionListFinished, this,
            &CImageSelect::slot_getCloudEmotionListFinished);
    connect(manager, &CEmoticonManager::signal_addCloudEmotionFinished, this,
            &CImageSelect::slot_addCloudEmotionFinished);
    connect(manager, &CEmoticonManager::signal_deleteCloudEmotionFinished, this,
            &CImageSelect::slot_deleteCloudEmotionFinished);
    connect(manager, &CEmoticonManager::signal_moveCloudEmotionFinished, this,
            &CImageSelect::slot_moveCloudEmotionFinished);
    connect(manager, &CEmoticonManager::signal_upadteImagePath, this,
            &CImageSelect::slot_upadteImagePath);
    connect(manager, &CEmoticonManager::signal_isCloudTableMenuEnable, this,
            &CImageSelect::slot_isCloudTableMenuEnable);
    connect(manager, &CEmoticonManager::signal_PromEmoLoadedFinish, this,
            &CImageSelect::slot_PromEmoLoadedFinish);
    EmojiPlatform *platform = EmojiPlatform::instance();
    connect(platform, &EmojiPlatform::signal_GetSelfEmojiPacket, this,
            &CImageSelect::slot_GetSelfEmojiPacket);
    connect(platform, &EmojiPlatform::signal_downloadPackageProgress, this,
            &CImageSelect::slot_downloadPackageProgress);
    connect(platform, &EmojiPlatform::signal_downloadPackageFinish, this,
            &CImageSelect::slot_downloadPackageFinish);
    connect(ui->retryButton, &QPushButton::clicked, this,
            &CImageSelect::slot_RetryDownloadEmotionPackage);
}

// The window is made on the first call and reused by later ones. Having no parent, it is not
// deleted by Qt along with the panel.
void CImageSelect::openPackManager()
{
    if (!m_packManager)
        m_packManager = new CloudEmoticonManagerWidget(nullptr);
    WindowPlacement::centreOnMainWindow(m_packManager);
    m_packManager->showNormal();
    m_packManager->activateWindow();
}

// ---- the cloud page ----------------------------------------------------------

void CImageSelect::showCloudPage()
{
    // A grid already filled is just shown, and a load under way leaves the wait page standing.
    // Otherwise both halves of a load start: the local set, answered in
    // slot_loadedLocalCloudEmotion(), and the service's list, answered in
    // slot_getCloudEmotionListFinished().
    ui->stackedWidget->setCurrentIndex(CloudPageIndex);
    if (m_cloudShown) {
        ui->cloudstackedWidget->setCurrentWidget(ui->showPage);
        stopWaitAnimation(&m_cloudMovie);
        return;
    }
    ui->cloudstackedWidget->setCurrentWidget(ui->synchroPage);
    if (m_cloudMovie)
        return; // a load is under way
    auto *loader = new LoadEmotionThread(CommonFun::getCurrentUserId());
    connect(loader, &LoadEmotionThread::signal_cloudEmoLoadedFinish, this,
            &CImageSelect::slot_loadedLocalCloudEmotion);
    loader->loadCloudEmo();
    m_cloudMovie = startWaitAnimation(this, ui->Loadlabel);
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->setCloudPageState(CEmoticonManager::CloudPageLoading);
    // An empty map proves that nothing is stored only after the local load has ended. Before that
    // the request goes out with 0, even if the map is empty merely because it has not been read
    // yet.
    const bool full = m_cloudLocalLoaded && manager->getCloudEmoticonMap().isEmpty();
    manager->requestCloudEmoticons(full ? 1 : 0);
    m_cloudRequestPending = true;
}

// One of the two answers the cloud page needs; whichever comes second draws the page. The flag is
// raised after the test and survives resetCloudPage(), so after a reset the service's answer alone
// draws it.
void CImageSelect::slot_loadedLocalCloudEmotion()
{
    if (!m_cloudLocalLoaded && m_cloudServerAnswered)
        showCloudEmoticons(m_cloudServerFailed);
    m_cloudLocalLoaded = true;
}

// The service's half of the load. A failed answer or code 4 leaves m_cloudServerFailed as it was,
// which is true after resetCloudPage(), and showCloudEmoticons() then keeps the local set. Only
// the first answer since a reset can draw the grid from here.
void CImageSelect::slot_getCloudEmotionListFinished(bool bSucced, int nCode,
                                                    QList<CloudEmotionData> dataList,
                                                    const QString &strVersion)
{
    m_cloudVersion.clear();
    // Code 4: the service sends no list, and the set kept locally stands.
    if (bSucced && nCode != 4) {
        m_cloudVersion = strVersion;
        m_serverCloudList = dataList;
        m_cloudServerFailed = false;
    }
    if (!m_cloudServerAnswered && m_cloudLocalLoaded)
        showCloudEmoticons(m_cloudServerFailed);
    m_cloudServerAnswered = true;
}

// Makes the local set match the service's list and fills the grid. With a and b stored locally and
// b and c listed, b keeps its local record but takes the listed time, c is added and a is dropped.
// With skipServer the local set goes to the grid as it is, and nothing is saved.
void CImageSelect::showCloudEmoticons(bool skipServer)
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    QMap<QString, GIFEMOTICON> local = manager->getCloudEmoticonMap();
    if (!skipServer) {
        QSet<QString> listed;
        QList<QString> paths;
        for (const CloudEmotionData &entry : qAsConst(m_serverCloudList)) {
            listed.insert(entry.requestId);
            paths.append(entry.imagePath);
            // A picture known locally keeps its own path; only the time, which sets its place in
            // the grid, comes from the service.
            auto known = local.find(entry.requestId);
            if (known != local.end()) {
                if (known->imageTime != entry.time)
                    known->imageTime = entry.time;
                continue;
            }
            GIFEMOTICON record;
            record.imagePath = entry.imagePath;
            record.imageTime = entry.time;
            record.requestId = entry.requestId;
            local.insert(entry.requestId, record);
        }
        // erase() returns the next entry, so only the other branch steps forward. An empty list
        // from a successful answer empties the local set.
        for (auto it = local.begin(); it != local.end();) {
            if (listed.contains(it.key()))
                ++it;
            else
                it = local.erase(it);
        }
        if (AppContext *context = CommonFun::getAppContext())
            context->setCloudPathList(paths);
        manager->setCloudEmoticonMap(local);
        manager->saveCloudEmoticons(local.values(), m_cloudVersion);
        m_cloudVersion.clear();
    }
    m_cloudShown = true;
    manager->setCloudPageState(CEmoticonManager::CloudPageLoaded);
    ui->cloudImageTable->setData(local.values());
    // The map hands its records out by request id, so sorting by time is needed to put the newest
    // first.
    ui->cloudImageTable->sortItems(true);
    stopWaitAnimation(&m_cloudMovie);
    ui->cloudstackedWidget->setCurrentWidget(ui->showPage);
    m_cloudRequestPending = false;
}

// Makes the next visit load again. m_cloudServerFailed starts as true, so the local set is the one
// to show until a list arrives. The reload starts at once only when the cloud tab is checked.
void CImageSelect::resetCloudPage()
{
    m_cloudShown = false;
    m_cloudServerAnswered = false;
    m_cloudServerFailed = true;
    CEmoticonManager::instance()->setCloudPageState(CEmoticonManager::CloudPageNotLoaded);
    ui->cloudImageTable->clearData();
    if (m_checkedButton == ui->btnCloud)
        showCloudPage();
}

// Sorts once for the whole batch, then asks for the missing pictures, which addEmoticon() has only
// queued; without that call they would stay on the loading picture.
void CImageSelect::slot_addCloudEmotionFinished(QList<GIFEMOTICON> emoList)
{
    for (const GIFEMOTICON &record : qAsConst(emoList))
        ui->cloudImageTable->addEmoticon(record, true);
    ui->cloudImageTable->sortItems(true);
    ui->cloudImageTable->downloadPendingPictures();
}

void CImageSelect::slot_deleteCloudEmotionFinished(const QStringList &reqIdList)
{
    ui->cloudImageTable->removeItems(reqIdList);
}

void CImageSelect::slot_moveCloudEmotionFinished(QList<GIFEMOTICON> emoList)
{
    ui->cloudImageTable->updateCloudOrder(emoList);
}

// Type 0 is the cloud grid and any other value the promotion grid. An id that the grid does not
// hold changes nothing, so a picture may arrive after its cell was removed.
void CImageSelect::slot_upadteImagePath(const QString &strReqId, const QString &strImagePath,
                                        int nType)
{
    CImageTable *grid = nType != 0 ? ui->promotionImageTable : ui->cloudImageTable;
    grid->updateItemPicture(strReqId, strImagePath);
}

void CImageSelect::slot_isCloudTableMenuEnable(bool bEnable)
{
    ui->cloudImageTable->setMenuEnabled(bEnable);
}

// ---- the promotion set -------------------------------------------------------

QString CImageSelect::promotionPicturePath(const QString &iconId) const
{
    // The id comes from the service: it names a file in the promotion folder only.
    const QString name = safeBaseName(iconId);
    if (name.isEmpty())
        return QString();
    return CEmoticonManager::instance()->promotionFolder() + QLatin1Char('/') + name
        + QStringLiteral(".png");
}

void CImageSelect::setPromotionEmoticon(bool enabled, const QString &iconId)
{
    // Kept even when the set is off or the picture fails, because showPromotionPage() uses both
    // values to ask for the set and to try the picture again.
    m_promotionIconId = iconId;
    m_promotionEnabled = enabled;
    if (!enabled)
        return;
    if (!QDir().mkpath(CEmoticonManager::instance()->promotionFolder()))
        return;
    const QString file = promotionPicturePath(iconId);
    if (file.isEmpty())
        return;
    if (QFileInfo::exists(file)) {
        showOnPromotionTab(ui->btnPromotion, file);
        return;
    }
    HttpTransferRequest request;
    request.setType(6);
    request.localPath = file;
    request.fileName = QFileInfo(file).fileName();
    request.fileSha1 = CommonFun::sha1HexUpper(request.fileName);
    request.objectId = iconId;
    request.userId = CommonFun::getCurrentUserId();
    request.isThumbnail = false;
    auto *client = new HttpPicFun(nullptr);
    // With the panel as receiver the connection ends when the panel is destroyed, so a late answer
    // does not reach a dead object.
    connect(client, &HttpPicFun::signal_downloadPicDone, this, &CImageSelect::slot_downPicDone);
    client->downloadPic(request);
}

void CImageSelect::slot_downPicDone(Error_Code nCode, const QString &errorStr, const QString &id)
{
    // Giving up takes both an error text and a code other than PicDownloaded. With just one of
    // them the check for the file below decides.
    if (!errorStr.isEmpty() && nCode != PicDownloaded)
        return; // the button keeps its picture
    const QString file = promotionPicturePath(id);
    if (!file.isEmpty() && QFileInfo::exists(file))
        showOnPromotionTab(ui->btnPromotion, file);
}

void CImageSelect::showPromotionPage()
{
    ui->stackedWidget->setCurrentIndex(PromotionPageIndex);
    if (m_promotionFirstOpen) {
        m_promotionFirstOpen = false;
        ui->promotionStackedWidget->setCurrentWidget(ui->promotionLoadPage);
        if (!m_promotionMovie)
            m_promotionMovie = startWaitAnimation(this, ui->promotionLoadlabel);
        CEmoticonManager::instance()->requestPromotionEmoticons(m_promotionIconId);
    }
    // A tab showing the downloaded picture has the icon id in its style sheet as part of the path:
    // id abc gives abc.png. Without it the picture is tried again on each opening.
    if (!m_promotionIconId.isEmpty() && !ui->btnPromotion->styleSheet().contains(m_promotionIconId))
        setPromotionEmoticon(m_promotionEnabled, m_promotionIconId);
}

void CImageSelect::slot_PromEmoLoadedFinish()
{
    const AppContext *context = CommonFun::getAppContext();
    const QMap<QString, GIFEMOTICON> set
        = context ? context->getPromotionEmoticonList() : QMap<QString, GIFEMOTICON>();
    ui->promotionStackedWidget->setCurrentWidget(ui->promotionShowPage);
    stopWaitAnimation(&m_promotionMovie);
    ui->promotionImageTable->setData(set.values());
    ui->promotionImageTable->sortItems(false);
}

// ---- the emoji packs ---------------------------------------------------------

void CImageSelect::slot_GetSelfEmojiPacket(int iCode, QList<EmojiPacketDetail> listEmojiPacket)
{
    if (iCode == 0)
        showEmojiPacketButtons(listEmojiPacket);
}

void CImageSelect::setSetBarScroll(int value)
{
    // The bar's range follows the buttons only once the content is laid out.
    ui->scrollAreaWidgetContents->layout()->activate();
    ui->scrollArea->setWidgetResizable(true);
    QScrollBar *bar = ui->scrollArea->horizontalScrollBar();
    // Fewer buttons can shorten the bar: a remembered 300 with a maximum of 220 gives 220.
    bar->setValue(qMin(value, bar->maximum()));
}

// Rebuilds the row of pack buttons from the list. The old buttons all go, so the checked pack is
// remembered by its id, which outlives the button, and the scroll position is noted before the row
// changes.
void CImageSelect::showEmojiPacketButtons(const QList<EmojiPacketDetail> &packets)
{
    const int scrolled = ui->scrollArea->horizontalScrollBar()->value();
    QString checkedPack;
    for (auto it = m_packButtons.cbegin(); it != m_packButtons.cend(); ++it) {
        QWidget *button = it.value();
        if (m_checkedButton && button == m_checkedButton.data())
            checkedPack = it.key();
        ui->emotionPackageMenuLayout->removeWidget(button);
        m_setButtons.removeOne(button);
        // deleteLater() leaves the button alive until control is back in the event loop, so it is
        // hidden now or it could still be seen beside the new ones.
        button->hide();
        button->deleteLater();
    }
    m_packButtons.clear();

    const auto fallBackToDefault = [this] {
        m_checkedButton = ui->btnDefault;
        ui->btnDefault->setChecked(true);
        ui->stackedWidget->setCurrentIndex(0);
    };
    if (isPackFreeKind(m_panelKind)) {
        if (!checkedPack.isEmpty())
            fallBackToDefault();
        updateMenuArrows();
        return;
    }

    QMap<QString, QStringList> codes;
    for (const EmojiPacketDetail &packet : packets) {
        // For a pack listed twice the last entry decides the codes and the first the button: P
        // with a, b and then P with c leaves c as its only code.
        QStringList &ids = codes[packet.packetId];
        ids.clear();
        for (const EmojiDetail &emoji : packet.emojis)
            ids.append(emoji.emojiId);
        if (m_packButtons.contains(packet.packetId))
            continue; // listed twice: one button
        auto *button = new CPushBttonWithMenu(nullptr);
        button->setFixedSize(CommonFun::scaleSizeByDpi(QSize(40, 40)));
        button->setCursor(Qt::PointingHandCursor);
        const QString diagram = EmojiPacketPaths::diagramPath(packet);
        button->setStyleSheet(
            setButtonStyle(EmojiPacketPaths::isPresent(diagram) && showsOnTab(diagram)
                               ? diagram
                               : QStringLiteral("Resources/images/icon/promotiondefault.png")));
        button->setRightClickMenu(false);
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, &CImageSelect::slot_groupBtnClicked);
        ui->emotionPackageMenuLayout->addWidget(button);
        m_setButtons.append(button);
        m_packButtons.insert(packet.packetId, button);
    }

    // value() gives null for a pack that has left the list, and the cast passes the null on, which
    // leads to the default group. Without a checked pack the scroll position is not touched.
    if (!checkedPack.isEmpty()) {
        if (auto *button = qobject_cast<QAbstractButton *>(m_packButtons.value(checkedPack))) {
            m_checkedButton = button;
            button->setChecked(true);
            setSetBarScroll(scrolled);
        } else {
            fallBackToDefault();
            setSetBarScroll(0);
        }
    }
    if (AppContext *context = CommonFun::getAppContext())
        context->setGroupListMap(codes);
    showGroupButtons(0);
    updateMenuArrows();
}

// Shows a pack as a grid or, for any status other than 1, as a failed download with the retry
// button. The saved record is read anew on each call, so slot_downloadPackageFinish() gets the
// right page without looking at its result.
void CImageSelect::showAddedEmotionPackage(const QString &packetId)
{
    PAGES_LOG(2) << "entry fun CImageSelect::showAddedEmotionPackage(),package=" << packetId;
    ui->stackedWidget->setCurrentIndex(PackPageIndex);
    const EmojiPacketDetail record = EmojiPlatform::instance()->getSavedEmojiPacketDetail(packetId);
    if (record.downloadStatus == 1) {
        CImageTable *grid = ui->addedEmotionPackageTable;
        // One grid serves the packs in turn, and the order matters: the group name decides the
        // size rule that setColumnCount() applies, and the size has to stand before setData()
        // makes the cells.
        grid->setGroupName(packetId);
        grid->setColumnCount(4);
        grid->setMenuEnabled(false);
        grid->clearData();
        grid->verticalScrollBar()->setValue(0);
        ui->customAddedEmotionStackedWidget->setCurrentWidget(ui->showAddedPackage);
        QList<GIFEMOTICON> records;
        records.reserve(record.emojis.size());
        for (const EmojiDetail &emoji : record.emojis) {
            // No shortcut is set, so slot_itemClicked() reports the emoji id in its place.
            GIFEMOTICON cell;
            cell.reserved = emoji.index;
            cell.imagePath = EmojiPacketPaths::filePath(packetId, emoji.emojiName);
            cell.showImagePath = EmojiPacketPaths::filePath(packetId, emoji.thumbnailName);
            cell.requestId = emoji.emojiId;
            records.append(cell);
        }
        grid->setData(records);
        PAGES_LOG(2) << "exit fun CImageSelect::showAddedEmotionPackage()";
        return;
    }
    ui->customAddedEmotionStackedWidget->setCurrentWidget(ui->downloading);
    ui->infoLabel->setText(QStringLiteral("添加失败"));
    ui->stackedWidget_8->setCurrentWidget(ui->buttonWidget);
    const QString cover = EmojiPacketPaths::coverPath(record);
    const QPixmap picture = EmojiPacketPaths::isPresent(cover)
        ? BoundedImageReader::readPixmap(cover)
        : QPixmap(QStringLiteral("Resources/images/Emotion/emotionFailed.png"));
    // A null picture is passed on unscaled, as QPixmap warns when asked to scale one.
    ui->packCover->setPixmap(
        picture.isNull()
            ? picture
            : picture.scaled(ui->packCover->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CImageSelect::slot_RetryDownloadEmotionPackage()
{
    EmojiPlatform::instance()->downloadEmojiPacketById(m_currentGroup);
}

// Only the pack on show moves the bar. The multiplication comes before the division, so 3 of 8
// gives 37 and not 0; a count beyond the total stays at 100.
void CImageSelect::slot_downloadPackageProgress(QString strPackageID, qint64 iComplete,
                                                qint64 iTotal)
{
    if (strPackageID != m_currentGroup)
        return;
    if (isActiveWindow()) {
        ui->stackedWidget_8->setCurrentWidget(ui->progressWidget);
        ui->infoLabel->clear();
    }
    // A total of 0 (a pack without emojis) counts as done.
    ui->progressBar->setValue(iTotal <= 0 || iComplete >= iTotal ? 100
                                                                 : int(iComplete * 100 / iTotal));
}

void CImageSelect::slot_downloadPackageFinish(QString strPackageID, bool bResult)
{
    Q_UNUSED(bResult);
    if (strPackageID == m_currentGroup)
        showAddedEmotionPackage(strPackageID);
}
