/*
 * Lays out the two theme groups and applies the theme whose cell gets the mouse release. Cells are
 * made from the same list that m_listSkinData keeps, so a cell's identifier leads back to the
 * complete theme.
 */
#include "skinchange/skinselecttableview.h"

#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "maineventprocess.h"
#include "settings/userconfig.h"
#include "skinchange/skinchoicereport.h"

#include <QMouseEvent>

SkinSelectTableView::SkinSelectTableView(QWidget *parent)
    : SkinGridView(parent)
{
    setStyleSheet(QStringLiteral("QTableView{background-color:transparent;}"));
    loadSkinData();
}

void SkinSelectTableView::loadSkinData()
{
    m_listSkinData = CommonFun::getSkinList();
    QList<Cell> cells;
    int colourThemes = 0;
    for (const SysUIData &theme : qAsConst(m_listSkinData)) {
        if (!theme.skinFlag2)
            ++colourThemes;
        cells.append({ theme.themeTitle, theme.themeName, theme.previewImage });
    }
    // Each group is rounded up to whole rows, and two headings are added: 3 colour and 4
    // personality themes give 1 + 2 + 2 = 5 rows, with headings in rows 0 and 2. As the index runs
    // on across the second heading, the groups stay apart when the colour themes fill their rows,
    // as three do.
    const int colourRows = (colourThemes + 2) / 3;
    const int personalityRows = (int(m_listSkinData.size()) - colourThemes + 2) / 3;
    const int rows = colourRows + personalityRows + 2;
    startRows(rows);
    // One running index: the list holds the colour themes first.
    int next = 0;
    for (int row = 0; row < rows; ++row) {
        if (row == 0)
            addHeading(row, tr("themecolor"));
        else if (row == colourRows + 1)
            addHeading(row, tr("themepersonality"));
        else
            addCellRow(row, cells, &next);
    }
}

void SkinSelectTableView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex cell = indexAt(event->pos());
    if (!cell.isValid() || isHeading(cell))
        return;
    SysUIData skindata = CommonFun::getCurrentSkin();
    const QString strPackId = identifierOf(cell);
    // The blank cells after the last theme carry no identifier and choose nothing.
    if (strPackId.isEmpty()) {
        SkinGridView::mouseReleaseEvent(event);
        return;
    }
    IMLOG_DEBUG << "SkinSelectTableView::mouseReleaseEvent----------strPackId=" << strPackId;
    IMLOG_DEBUG << "SkinSelectTableView::mouseReleaseEvent----------m_listSkinData.size="
                << m_listSkinData.size();
    for (const SysUIData &theme : qAsConst(m_listSkinData)) {
        if (theme.themeName != strPackId)
            continue;
        // The theme replaces the whole skin, its bubbles included, which is why the chat bubble
        // setting takes the theme's name too. The skin is stored before the broadcast below, so a
        // receiver that asks for the current skin gets the new one.
        skindata = theme;
        CommonFun::setCurrentSkin(skindata);
        UserConfig::setSkinSkinName(strPackId);
        UserConfig::setSkinChatBubble(strPackId);
        break;
    }
    IMLOG_DEBUG << "SkinSelectTableView::mouseReleaseEvent----------skindata.packid="
                << skindata.themeName;
    MainEventProcess::broadcastSkinChange(skindata);
    SkinChoiceReport::submit(strPackId, strPackId);
    SkinGridView::mouseReleaseEvent(event);
}
