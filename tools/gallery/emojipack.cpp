// The emoji-pack manager: the add list with a row in each state, the own
// packs, both empty pages, and the detail page of a pack in the collection,
// out of it, failed, while it downloads and once downloaded. The user's pack folders and
// "emojis.db" lie in a temporary folder; the packs' pictures are drawn here.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "emojipack/emojipacketpaths.h"
#include "emojipack/emojiplatform.h"
#include "gallery.h"
#include "packwindow/cloudemoticonmanagerlistview.h"
#include "packwindow/cloudemoticonmanagerwidget.h"
#include "packwindow/emotiondetail.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"
#include "settings/usersettingdata.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A pack's picture: a rounded tile in the pack's hue with a face on it.
void drawPackPicture(const QString &path, int hue, int side, int variant)
{
    // An empty path means there is no place for this picture, so nothing is drawn or written.
    if (path.isEmpty())
        return;
    // QImage::save() does not create folders, so the pack's folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(side, side, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill the corners outside the rounded tile
    // would show them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(hue, 90, 250));
    painter.drawRoundedRect(QRectF(0, 0, side, side), side / 6.0, side / 6.0);
    // The face's hue is 20 degrees further on, wrapped because fromHsv takes 0 to 359: a tile at
    // 350 gets a face at 10.
    painter.setBrush(QColor::fromHsv((hue + 20) % 360, 170, 235));
    // The face takes 70% of the side and is centred: with a side of 120 it is 84 wide and starts
    // at 18.
    const double face = side * 0.7;
    const QRectF faceRect((side - face) / 2, (side - face) / 2, face, face);
    painter.drawEllipse(faceRect);
    painter.setBrush(QColor(60, 40, 30));
    // For that face of 84 an eye is about 9.3 wide and 12.1 high. All sizes derive from the side,
    // so the 80 pixel thumbnail has the same proportions.
    const double eye = face / 9;
    painter.drawEllipse(
        QRectF(faceRect.x() + face * 0.28, faceRect.y() + face * 0.35, eye, eye * 1.3));
    painter.drawEllipse(
        QRectF(faceRect.x() + face * 0.62, faceRect.y() + face * 0.35, eye, eye * 1.3));
    // The line is a twentieth of the face, 4.2 for a face of 84, but at least one pixel so that a
    // small picture keeps its mouth.
    painter.setPen(QPen(QColor(60, 40, 30), qMax(1.0, face / 20)));
    painter.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, positive being counter-clockwise. An even
    // variant runs from 200 up to 340 degrees through the bottom. An odd one starts at 20 and runs
    // 140 degrees clockwise, in a box placed lower on the face.
    const int span = variant % 2 ? -140 : 140;
    painter.drawArc(QRectF(faceRect.x() + face * 0.25,
                           faceRect.y() + face * (variant % 2 ? 0.62 : 0.38), face * 0.5,
                           face * 0.35),
                    (variant % 2 ? 20 : 200) * 16, span * 16);
    // Painting must be finished before the image is saved.
    painter.end();
    image.save(path, "PNG");
}

// No transparent fill is needed here, because the opaque gradient covers the whole image.
void drawBackground(const QString &path, int hue)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(520, 240, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 520, 240);
    gradient.setColorAt(0, QColor::fromHsv(hue, 60, 255));
    gradient.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 120, 235));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Six faint circles in a repeating pattern of three heights. The last, i = 5, is centred at
    // (485, 170) with radius 41, so it reaches x = 526 and is cut off at the image's edge of 520.
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor(255, 255, 255, 70));
        painter.drawEllipse(QPointF(60 + i * 85, 60 + (i % 3) * 55), 26 + i * 3, 26 + i * 3);
    }
    painter.end();
    image.save(path, "PNG");
}

} // namespace

// Builds a pack's record and writes its pictures to disk at once, at the paths EmojiPacketPaths
// gives for it. The user folder must therefore be set before the call. The pack's status fields
// are left for the caller.
EmojiPacketDetail galleryMakeEmojiPack(const QString &id, const QString &name,
                                       const QString &introduction, int hue, int emojis)
{
    EmojiPacketDetail pack;
    pack.packetId = id;
    pack.name = name;
    pack.introduction = introduction;
    // The detail page's pictures are checked for this exact text, taken from the record.
    pack.description = introduction + QStringLiteral("，每天都用得上。");
    pack.coverName = QStringLiteral("cover.png");
    pack.backgroundName = QStringLiteral("background.png");
    pack.diagramName = QStringLiteral("diagram.png");
    for (int i = 0; i < emojis; ++i) {
        EmojiDetail emoji;
        emoji.index = i;
        emoji.packetId = id;
        // Ids and file names come from the pack's id and the index: the first emoji of
        // gallery-cats is "gallery-cats-0", with "gallery-cats-0.png" and
        // "gallery-cats-0-small.png".
        emoji.emojiId = QStringLiteral("%1-%2").arg(id).arg(i);
        emoji.emojiName = QStringLiteral("%1-%2.png").arg(id).arg(i);
        emoji.thumbnailName = QStringLiteral("%1-%2-small.png").arg(id).arg(i);
        pack.emojis.append(emoji);
    }
    drawPackPicture(EmojiPacketPaths::coverPath(pack), hue, 120, 0);
    drawPackPicture(EmojiPacketPaths::diagramPath(pack), hue, 80, 0);
    drawBackground(EmojiPacketPaths::backgroundPath(pack), hue);
    for (const EmojiDetail &emoji : qAsConst(pack.emojis)) {
        // Each emoji moves the hue by 12 degrees, so the tenth of a pack with hue 30 has 138. The
        // picture and its thumbnail share hue and variant, so they show the same face.
        drawPackPicture(EmojiPacketPaths::picturePath(emoji), (hue + emoji.index * 12) % 360, 120,
                        emoji.index);
        drawPackPicture(EmojiPacketPaths::thumbnailPath(emoji), (hue + emoji.index * 12) % 360, 80,
                        emoji.index);
    }
    return pack;
}

// Drives the windows by emitting the platform's signals by hand, as if its answers had come. Each
// step follows the same order: ask or switch page, emit the answer, then save.
int galleryEmojiPack(GalleryWriter &writer)
{
    QTemporaryDir scratch;
    // The context is given this object's address, so it is static and outlasts the function's
    // locals. The pointer is taken back at the end.
    static LoginUserInfo account;
    account.userId = QStringLiteral("gallery");
    AppContext *context = CommonFun::getAppContext();
    context->setLoginUserInfo(&account);
    MyProfileData profile;
    profile.card.userId = account.userId;
    context->setMyProfile(profile);
    // This must come before the packs are made, since their pictures are written straight away.
    UserSettingData::instance()->strUserDir = scratch.path();
    CommonFun::setConnected(true);

    EmojiPacketDetail cats
        = galleryMakeEmojiPack(QStringLiteral("gallery-cats"), QStringLiteral("猫咪日常"),
                               QStringLiteral("喵星人的一天"), 30, 10);
    EmojiPacketDetail dogs
        = galleryMakeEmojiPack(QStringLiteral("gallery-dogs"), QStringLiteral("汪汪队"),
                               QStringLiteral("狗狗的开心时刻"), 200, 8);
    EmojiPacketDetail festival
        = galleryMakeEmojiPack(QStringLiteral("gallery-festival"), QStringLiteral("节日快乐"),
                               QStringLiteral("新年、中秋和端午的祝福"), 0, 6);
    EmojiPacketDetail office
        = galleryMakeEmojiPack(QStringLiteral("gallery-office"), QStringLiteral("办公室"),
                               QStringLiteral("开会、加班和下班"), 120, 4);
    // The statuses are set before the packs are copied into the list below; a later change would
    // not reach those copies. They give the rows their states: cats added, dogs to be retried,
    // festival and office untouched.
    cats.status = 1;
    cats.downloadStatus = 1;
    dogs.downloadStatus = 2;
    const QList<EmojiPacketDetail> all { cats, dogs, festival, office };

    EmojiPlatform *platform = EmojiPlatform::instance();
    auto *window = new CloudEmoticonManagerWidget;
    // The listing asked at construction goes nowhere here; its answer comes first.
    QSignalSpy listing(platform, &EmojiPlatform::signal_GetAllEmojiPacket);
    // Waits for the window's own request to be answered, so that a late answer cannot replace the
    // list emitted next. The result is not checked: after ten seconds the run goes on anyway.
    listing.wait(10000);
    emit platform->signal_GetAllEmojiPacket(0, all);
    window->showPage(CloudEmoticonManagerWidget::AddListPage);
    for (const EmojiPacketDetail &pack : all)
        emit platform->signal_downloadPackageCoverFinish(pack.packetId, true,
                                                         EmojiPacketPaths::coverPath(pack));
    // Sent after the list, so the row exists; 3 of 5 leaves the festival pack partly downloaded in
    // the picture.
    emit platform->signal_downloadPackageProgress(festival.packetId, 3, 5);
    writer.save(window, QStringLiteral("add-list"));

    window->showPage(CloudEmoticonManagerWidget::OwnPacksPage);
    // The own packs are put directly into the list view, found by its object name, instead of
    // being answered by the platform. The covers follow, because they are matched to rows by
    // packet id.
    window->findChild<CloudEmoticonManagerListView *>(QStringLiteral("removeListView"))
        ->setPacketList({ cats, dogs });
    for (const EmojiPacketDetail &pack : { cats, dogs })
        window->findChild<CloudEmoticonManagerListView *>(QStringLiteral("removeListView"))
            ->updatePacketCover(pack.packetId, EmojiPacketPaths::coverPath(pack));
    writer.save(window, QStringLiteral("own-packs"));
    window->close();

    auto *empty = new CloudEmoticonManagerWidget;
    // The spy watches the platform and not a window, so the same one serves each new manager
    // window.
    listing.wait(10000);
    // The first argument is 1 here and 0 for the filled list, and there are no packs, which leads
    // to the empty add page.
    emit platform->signal_GetAllEmojiPacket(1, {});
    writer.save(empty, QStringLiteral("empty-add-list"));
    empty->showPage(CloudEmoticonManagerWidget::OwnPacksPage);
    // The own packs are answered by a signal of their own, so their empty page needs this second
    // emission.
    emit platform->signal_GetSelfEmojiPacket(0, {});
    writer.save(empty, QStringLiteral("empty-own-packs"));
    empty->close();

    // The detail page opened as a click on a row opens it, then answered by
    // the platform; each picture must show its pack's name, description and
    // button label.
    auto *detail = new CloudEmoticonManagerWidget;
    listing.wait(10000);
    emit platform->signal_GetAllEmojiPacket(0, all);
    // Goes back to the list first, so each pack is opened from the same starting point. The detail
    // is emitted only after the page has asked for that pack.
    const auto open = [&](const EmojiPacketDetail &pack) {
        detail->slot_back();
        detail->slot_detailEmotionPacket(pack.packetId, pack.name);
        emit platform->signal_PacketDetail(0, pack);
    };
    // Lists the texts the picture must show. The label is translated in EmotionDetail's context,
    // as the page's own is; a null button means that no label is expected.
    const auto texts = [](const EmojiPacketDetail &pack, const char *button) {
        QStringList shown { pack.name, pack.description };
        if (button)
            shown << EmotionDetail::tr(button);
        return shown;
    };
    open(cats);
    writer.saveShowing(detail, QStringLiteral("detail-added"), texts(cats, "added"));
    open(dogs);
    writer.saveShowing(detail, QStringLiteral("detail-retry"), texts(dogs, "retry"));
    open(office);
    writer.saveShowing(detail, QStringLiteral("detail-not-added"), texts(office, "add"));
    // The office page stays open from here on: the next pictures show the same page moving from
    // not added, through 1 of 4, to downloaded.
    emit platform->signal_downloadPackageProgress(office.packetId, 1, 4);
    writer.saveShowing(detail, QStringLiteral("detail-downloading"), texts(office, nullptr));
    // Both the pack and its thumbnails are reported finished before the label is expected to read
    // as added.
    emit platform->signal_downloadPackageFinish(office.packetId, true);
    emit platform->signal_downloadPackageThumbnailsFinish(office.packetId, true);
    writer.saveShowing(detail, QStringLiteral("detail-downloaded"), texts(office, "added"));
    detail->close();
    // Lets events left over from the close run while the account and the temporary folder still
    // exist.
    QApplication::processEvents();

    context->setLoginUserInfo(nullptr);
    return writer.failures();
}
