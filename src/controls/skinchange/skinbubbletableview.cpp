/*
 * Fills the grid from the bubble packs and turns a mouse release over a pack into a change of the
 * current skin. The constructor loads the packs once; a cell carries the pack's name, id and
 * preview, and the release handler looks the id up in m_listBubble to get the images and paddings.
 * The changed skin is stored first and broadcast afterwards.
 */
#include "skinchange/skinbubbletableview.h"

#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "maineventprocess.h"
#include "records/account/sysuidata.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"
#include "skinchange/skinchoicereport.h"

#include <QMouseEvent>

SkinBubbleTableView::SkinBubbleTableView(QWidget *parent)
    : SkinGridView(parent)
{
    setStyleSheet(QStringLiteral("background-color:transparent;"));
    loadBubbleData();
}

void SkinBubbleTableView::loadBubbleData()
{
    m_listBubble = CommonFun::getBubblePackList();
    QList<Cell> cells;
    for (const BubblePackData &pack : qAsConst(m_listBubble))
        cells.append({ pack.packText2, pack.packId, pack.packText1 });
    // One heading row plus the packs divided by three, rounded up: 7 packs give 1 + 9 / 3 = 4
    // rows, and no packs give the heading alone.
    const int rows = 1 + (int(cells.size()) + 2) / 3;
    startRows(rows);
    addHeading(0, tr("bubbleSet"));
    int next = 0;
    for (int row = 1; row < rows; ++row)
        addCellRow(row, cells, &next);
}

bool SkinBubbleTableView::choicesEnabled() const
{
    // Without user settings the grid counts as switched off.
    const UserSettingData *settings = CommonFun::getUserSettings();
    return settings && settings->bAirBubbleMode;
}

void SkinBubbleTableView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex cell = indexAt(event->pos());
    if (!cell.isValid() || !choicesEnabled() || isHeading(cell))
        return;
    SysUIData skindata = CommonFun::getCurrentSkin();
    const QString strPackId = identifierOf(cell);
    IMLOG_DEBUG << "SkinBubbleTableView::mouseReleaseEvent----------strPackId=" << strPackId;
    if (strPackId.isEmpty()) {
        SkinGridView::mouseReleaseEvent(event);
        return;
    }
    IMLOG_DEBUG << "SkinBubbleTableView::mouseReleaseEvent----------m_listBubble.size="
                << m_listBubble.size();
    for (const BubblePackData &pack : qAsConst(m_listBubble)) {
        if (pack.packId != strPackId)
            continue;
        // The copy of the current skin keeps its theme; only the bubble fields and iconThemeName
        // change. On each side the image goes before the padding, whose setter builds on margins
        // written by the image setter.
        skindata.setRightBubbleImage(pack.rightImage);
        skindata.setRightBubblePadding(pack.rightPadding);
        skindata.setLeftBubbleImage(pack.leftImage);
        skindata.setLeftBubblePadding(pack.leftPadding);
        skindata.iconThemeName = strPackId;
        CommonFun::setCurrentSkin(skindata);
        UserConfig::setSkinChatBubble(strPackId);
        break;
    }
    IMLOG_DEBUG << "SkinBubbleTableView::mouseReleaseEvent----------skindata.packid="
                << skindata.themeName;
    MainEventProcess::broadcastSkinChange(skindata);
    SkinChoiceReport::submit(skindata.themeName, strPackId);
    SkinGridView::mouseReleaseEvent(event);
}
