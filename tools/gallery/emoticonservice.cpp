// The emoticon picker's service pages: the cloud page waiting and shown, the
// promotion set with its button picture, and an added pack's page shown,
// downloading and failed. Runs after the emoticon area's own pictures, on
// its panel and its temporary user folder.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "emojipack/emojipacketpaths.h"
#include "emojipack/emojiplatform.h"
#include "emojipack/emojiplatformdatabaseinterface.h"
#include "gallery.h"
#include "panel/cimageselect.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QStackedWidget>

namespace {

// A cloud picture: a soft blob in its own hue.
QString drawCloudPicture(const QString &path, int index)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((index * 53) % 360, 120, 245));
    painter.drawRoundedRect(QRectF(6, 10, 52, 44), 20, 20);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(24, 30), 6, 6);
    painter.drawEllipse(QPointF(40, 30), 6, 6);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QPointF(25, 31), 3, 3);
    painter.drawEllipse(QPointF(41, 31), 3, 3);
    painter.end();
    image.save(path, "PNG");
    return path;
}

template<typename T> T *partOf(QWidget *panel, const char *name)
{
    return panel->findChild<T *>(QLatin1String(name));
}

} // namespace

int galleryEmoticonServicePages(GalleryWriter &writer)
{
    CImageSelect *panel = CImageSelect::instance();
    CEmoticonManager *manager = CEmoticonManager::instance();
    AppContext *context = CommonFun::getAppContext();
    panel->showPanel(QStringLiteral("gallery@tovane.test"), 0);
    panel->clickDefaultSet();

    // The cloud page while it waits for the service, as the user sees it.
    auto *pages = partOf<QStackedWidget>(panel, "stackedWidget");
    auto *cloudPages = partOf<QStackedWidget>(panel, "cloudstackedWidget");
    pages->setCurrentIndex(7);
    cloudPages->setCurrentWidget(partOf<QWidget>(panel, "synchroPage"));
    QMovie waiting(QCoreApplication::applicationDirPath()
                   + QStringLiteral("/Resources/images/SearchFriend/keim_Loading.gif"));
    partOf<QLabel>(panel, "Loadlabel")->setMovie(&waiting);
    waiting.start();
    writer.save(panel, QStringLiteral("panel-cloud-waiting"));
    partOf<QLabel>(panel, "Loadlabel")->setMovie(nullptr);

    // The merge of the local list with the service's fills the cloud page.
    QList<CloudEmotionData> listed;
    for (int i = 0; i < 9; ++i) {
        CloudEmotionData entry;
        entry.imagePath
            = drawCloudPicture(manager->cloudFolder() + QStringLiteral("/cloud-%1.png").arg(i), i);
        entry.requestId = QStringLiteral("cloud-%1").arg(i);
        entry.time = QString::number(1700000000000LL + i);
        listed.append(entry);
    }
    panel->slot_loadedLocalCloudEmotion();
    panel->slot_getCloudEmotionListFinished(true, 0, listed, QStringLiteral("1"));
    partOf<QAbstractButton>(panel, "btnCloud")->click();
    writer.save(panel, QStringLiteral("panel-cloud"));

    // The promotion set: its button picture and its page.
    const QString promotionFolder = manager->promotionFolder();
    QMap<QString, GIFEMOTICON> promotion;
    for (int i = 0; i < 6; ++i) {
        GIFEMOTICON record;
        record.requestId = QStringLiteral("promo-%1").arg(i);
        record.imagePath
            = drawCloudPicture(promotionFolder + QStringLiteral("/promo-%1.png").arg(i), i + 20);
        promotion.insert(record.requestId, record);
    }
    drawCloudPicture(promotionFolder + QStringLiteral("/promo-icon.png"), 40);
    context->setPromotionEmoticonList(promotion);
    panel->setPromotionEmoticon(true, QStringLiteral("promo-icon"));
    panel->setPromotionButtonHidden(false);
    pages->setCurrentIndex(8);
    panel->slot_PromEmoLoadedFinish();
    writer.save(panel, QStringLiteral("panel-promotion"));

    // Added packs: one downloaded, one failed, one downloading.
    EmojiPacketDetail cats = galleryMakeEmojiPack(QStringLiteral("gallery-cats"),
                                                  QStringLiteral("猫咪日常"), QString(), 30, 10);
    EmojiPacketDetail dogs = galleryMakeEmojiPack(QStringLiteral("gallery-dogs"),
                                                  QStringLiteral("汪汪队"), QString(), 200, 8);
    cats.status = dogs.status = 1;
    cats.downloadStatus = 1;
    dogs.downloadStatus = 2;
    EmojiPlatformDatabaseInterface store;
    if (store.initialize() == 0) {
        store.addEmojiPackets({ cats, dogs });
        store.updateDownloadStatus(cats.packetId, 1);
        store.updateDownloadStatus(dogs.packetId, 2);
    }
    panel->slot_GetSelfEmojiPacket(0, { cats, dogs });
    if (auto *button = qobject_cast<QAbstractButton *>(panel->packButtons().value(cats.packetId)))
        button->click();
    writer.save(panel, QStringLiteral("panel-pack"));
    if (auto *button = qobject_cast<QAbstractButton *>(panel->packButtons().value(dogs.packetId)))
        button->click();
    writer.save(panel, QStringLiteral("panel-pack-failed"));
    panel->activateWindow();
    emit EmojiPlatform::instance()->signal_downloadPackageProgress(dogs.packetId, 3, 8);
    // Offscreen the panel is not the active window: the page shows the bar.
    partOf<QStackedWidget>(panel, "stackedWidget_8")
        ->setCurrentWidget(partOf<QWidget>(panel, "progressWidget"));
    partOf<QLabel>(panel, "infoLabel")->clear();
    writer.save(panel, QStringLiteral("panel-pack-downloading"));

    panel->setPromotionEmoticon(false, QString());
    panel->clickDefaultSet();
    panel->hidePanel();
    return writer.failures();
}
