#pragma once

#include "records/account/sysuidata.h"
#include "skinchange/skingridview.h"

#include <QList>

// The theme grid: the colour themes under the heading "themecolor", then the
// personality themes under "themepersonality", from a copy of the theme list
// taken when the grid is built. A click on a theme makes it the current skin,
// stores its name as theme and bubble setting, broadcasts it and reports the
// choice to the service.
class SkinSelectTableView : public SkinGridView
{
    Q_OBJECT

public:
    explicit SkinSelectTableView(QWidget *parent = nullptr);

    void loadSkinData();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<SysUIData> m_listSkinData;
};
