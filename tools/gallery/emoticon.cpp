// The emoticon picker: the panel on the default set, a custom group with
// pictures, an empty custom group, the paged group bar and the grid's context
// menu; the add-to-group and delete-group dialogs; the export dialog. The
// user's emoticon folder is a temporary one; the default set's pictures are
// the program's own.
#include "cmenuex.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "custom/imageexportdialog.h"
#include "gallery.h"
#include "panel/addemoselectwidget.h"
#include "panel/cimageselect.h"
#include "panel/cimagetable.h"
#include "panel/deleteemogroupwidget.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"
#include "settings/usersettingdata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A round face in its own hue, as a custom picture.
QString drawFace(const QString &folder, int index)
{
    // Returns the path of the written file, which becomes the record's picture. The hue steps by
    // 37 degrees and wraps, so index 10 gives 370, that is 10.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv((index * 37) % 360, 150, 240));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 56, 56);
    painter.setBrush(Qt::black);
    painter.drawEllipse(20, 22, 6, 8);
    painter.drawEllipse(38, 22, 6, 8);
    painter.setPen(QPen(Qt::black, 3));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: from 200 through the bottom to 340, which makes a
    // smile.
    painter.drawArc(18, 24, 28, 24, 200 * 16, 140 * 16);
    painter.end();
    const QString path = folder + QStringLiteral("/face%1.png").arg(index);
    image.save(path);
    return path;
}

// The default set's records from the program's own pictures.
QList<GIFEMOTICON> defaultSet()
{
    // The folder is relative, so the program must run where Resources/Emotion can be found;
    // otherwise the list is empty. Sorting by name keeps the order the same on each run.
    QList<GIFEMOTICON> records;
    const QDir folder(QStringLiteral("Resources/Emotion"));
    const QStringList names
        = folder.entryList({ QStringLiteral("keim_small_*.png") }, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        GIFEMOTICON record;
        record.imagePath = folder.absoluteFilePath(name);
        // The prefix "keim_small_" is 11 characters long, so the next four form the shortcut:
        // "keim_small_0012.png" would give "/:0012".
        record.shortcut = QStringLiteral("/:") + name.mid(11, 4);
        records.append(record);
        // At most 48 records are taken, however many pictures the folder holds.
        if (records.size() == 48)
            break;
    }
    return records;
}

// Replaces the whole list of the group in the context's shared table; records that the group had
// before are dropped, not merged.
void publish(const QString &group, const QList<GIFEMOTICON> &records)
{
    CommonFun::getAppContext()->updateEmoticonList(
        [&](QMap<QString, QList<GIFEMOTICON>> &table) { table.insert(group, records); });
}

} // namespace

int galleryEmoticon(GalleryWriter &writer)
{
    QTemporaryDir scratch;
    // Static because the context holds its address until it is reset at the end.
    static LoginUserInfo account;
    account.userId = QStringLiteral("gallery");
    AppContext *context = CommonFun::getAppContext();
    context->setLoginUserInfo(&account);
    MyProfileData profile;
    profile.card.userId = account.userId;
    context->setMyProfile(profile);
    // The added packs' store "emojis.db" lies in the scratch folder.
    UserSettingData::instance()->strUserDir = scratch.path();

    // The table's key is the translated group name, so it has to come from the same translation as
    // the panel's.
    publish(QObject::tr("lumexemotion"), defaultSet());
    QList<GIFEMOTICON> faces;
    // These records have a picture but no shortcut, unlike those of the default set.
    for (int i = 0; i < 14; ++i) {
        GIFEMOTICON record;
        record.imagePath = drawFace(scratch.path(), i);
        faces.append(record);
    }
    CEmoticonManager *manager = CEmoticonManager::instance();
    const QStringList groups = { QStringLiteral("Cats"), QStringLiteral("Empty"),
                                 QStringLiteral("Work"), QStringLiteral("Family"),
                                 QStringLiteral("Holidays"), QStringLiteral("Friends") };
    // Creates only the groups that are not there yet. Six of them give the group bar something to
    // page through.
    for (const QString &group : groups) {
        if (!manager->getGroupList().contains(group))
            manager->createGroup(group);
    }
    // Publishing follows the creation of the groups, so these lists are the ones the panel finds
    // for Cats and Empty.
    publish(QStringLiteral("Cats"), faces);
    publish(QStringLiteral("Empty"), {});

    CImageSelect *panel = CImageSelect::instance();
    // The panel is a single shared instance, so its group bar is refreshed after the groups have
    // changed and before it is shown.
    panel->refreshGroups();
    panel->showPanel(QStringLiteral("gallery@tovane.test"), 0);
    panel->clickDefaultSet();
    writer.save(panel, QStringLiteral("panel-default-set"));

    // Each group is reported as loaded by hand before the panel turns to the custom groups, so the
    // pages have their records when they are shown.
    for (const QString &group : { QObject::tr("default"), QStringLiteral("Cats"), QStringLiteral("Empty") })
        panel->slot_loadedDefineEmo(group);
    panel->slot_selfDefineEmo();
    // A missing group yields a null button, and the click is then skipped.
    if (auto *cats = qobject_cast<QAbstractButton *>(panel->groupButtons().value(QStringLiteral("Cats"))))
        cats->click();
    writer.save(panel, QStringLiteral("panel-custom-group"));

    // The grid's context menu over the second cell.
    auto *grid = panel->findChild<CImageTable *>(QStringLiteral("defineTable"));
    // Item views may put off their layout; forcing it now makes the cell's rectangle valid before
    // its centre is used.
    grid->doItemsLayout();
    const QPoint cell = grid->visualRect(grid->itemModel()->index(1, 0)).center();
    // The events go to the viewport, whose coordinates visualRect uses. The release lists no
    // buttons as held, because the right one has just been let go.
    QMouseEvent press(QEvent::MouseButtonPress, cell, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, cell, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    QApplication::sendEvent(grid->viewport(), &release);
    QApplication::processEvents();
    // The menu is open without blocking, so it is grabbed as a picture and closed here.
    if (grid->contextMenu()->isVisible()) {
        writer.savePicture(grid->contextMenu()->grab(), QStringLiteral("grid-context-menu"));
        grid->contextMenu()->close();
    }

    if (auto *empty = qobject_cast<QAbstractButton *>(panel->groupButtons().value(QStringLiteral("Empty"))))
        empty->click();
    writer.save(panel, QStringLiteral("panel-empty-group"));
    // The bar is saved on its next page and then turned back, since the shared panel outlives this
    // function.
    panel->slot_pageDownBtnClicked();
    writer.save(panel, QStringLiteral("panel-group-bar-paged"));
    panel->slot_pageUpBtnClicked();
    panel->hidePanel();

    AddEmoSelectWidget add;
    // Needs at least one face, which the loop above has drawn; its file is still in the scratch
    // folder.
    add.setData({ faces.first().imagePath });
    writer.save(&add, QStringLiteral("add-to-group"));
    add.close();

    DeleteEmoGroupWidget remove;
    // The dialog gets the group to delete along with the full list of names, Cats included.
    remove.showDialog(QStringLiteral("Cats"), groups);
    writer.save(&remove, QStringLiteral("delete-group"));
    remove.close();

    auto *exporting = new ImageExportDialog;
    writer.save(exporting, QStringLiteral("export"));
    exporting->close();

    // Runs before the clean-up, while the account, the groups and the scratch folder are still in
    // place.
    galleryEmoticonServicePages(writer);

    // The user's folder goes with the run.
    for (const QString &group : groups)
        manager->deleteGroup(group);
    // Comes last, as the groups are deleted while the account is still set.
    context->setLoginUserInfo(nullptr);
    return writer.failures();
}
