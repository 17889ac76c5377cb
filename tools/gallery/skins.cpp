// The skin picker with the zh_CN lists: its theme tab with a hovered cell,
// its bubble tab with a hovered cell in bubble mode and outside it.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "gallery.h"
#include "settings/usersettingdata.h"
#include "skinchange/cloaddefaultdatathread.h"
#include "skinchange/cskinchangewidget.h"
#include "skinchange/skinbubbletableview.h"
#include "skinchange/skinselecttableview.h"
#include "tovaneassets.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

namespace {

// What the mouse does when it enters the grid and stops over a cell.
void hoverCell(QTableView *grid, int row, int column)
{
    // The enter event goes to the grid itself, but the moves below go to its viewport, whose
    // coordinates visualRect uses.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(grid, &enter);
    const QModelIndex index = grid->model()->index(row, column);
    // Must come before visualRect, which depends on the scroll position: a cell scrolled out of
    // sight would give a point outside the viewport.
    grid->scrollTo(index);
    const QPoint centre = grid->visualRect(index).center();
    QHoverEvent hover(QEvent::HoverMove, centre, centre);
    QApplication::sendEvent(grid->viewport(), &hover);
    QMouseEvent move(QEvent::MouseMove, centre, grid->viewport()->mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
}

// Runs the loader thread to its end, for at most 60 seconds, and succeeds only with exactly 8
// skins and 7 bubble packs, so a partly loaded list fails too.
bool loadLists()
{
    QPointer<CLoadDefaultDataThread> loader = new CLoadDefaultDataThread;
    loader->start();
    if (!loader->wait(60000))
        return false;
    // Waiting for a thread runs no event loop, so deletions put off until later are carried out
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return CommonFun::getSkinList().size() == 8 && CommonFun::getBubblePackList().size() == 7;
}

} // namespace

int gallerySkins(GalleryWriter &writer)
{
    TovaneAssets::initialise();
    if (!loadLists()) {
        std::fprintf(stderr, "gallery: the theme and bubble lists did not load\n");
        return 1;
    }
    // Lives on the stack while the context holds its address, so it must outlast the pickers and
    // be taken out of the context before the return.
    UserSettingData settings;
    CommonFun::getAppContext()->setUserSettings(&settings);

    int failures = 0;
    {
        CSkinChangeWidget picker;
        picker.show();
        hoverCell(picker.findChild<SkinSelectTableView *>(), 3, 1);
        // A picture that is not saved adds one to the count, and the run goes on with the next.
        failures += writer.save(&picker, QStringLiteral("picker-themes-hover")) ? 0 : 1;
    }
    for (const bool bubbleMode : { true, false }) {
        // Set before the picker is built, so each picker starts in its mode and not halfway
        // through.
        settings.bAirBubbleMode = bubbleMode;
        CSkinChangeWidget picker;
        picker.show();
        // Opens the bubble tab first, so the grid is on show when the hover point is worked out.
        picker.findChild<QPushButton *>(QStringLiteral("pbtnBubble"))->click();
        hoverCell(picker.findChild<SkinBubbleTableView *>(), 2, 1);
        failures
            += writer.save(&picker,
                           QStringLiteral("picker-bubbles-mode-%1").arg(bubbleMode ? "on" : "off"))
            ? 0
            : 1;
    }
    // The settings object ends with this function, and the context must not keep its address.
    CommonFun::getAppContext()->setUserSettings(nullptr);
    return failures;
}
