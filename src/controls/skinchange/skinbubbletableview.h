#pragma once

#include "records/account/bubblepackdata.h"
#include "skinchange/skingridview.h"

#include <QList>

// The bubble grid: the chat-bubble packs under the heading "bubbleSet", from
// a copy of the pack list taken when the grid is built. Only in bubble mode
// does it react to the mouse: a click on a pack puts its bubbles into the
// current skin, stores the pack as bubble setting, broadcasts the skin and
// reports the choice to the service.
class SkinBubbleTableView : public SkinGridView
{
    Q_OBJECT

public:
    explicit SkinBubbleTableView(QWidget *parent = nullptr);

    void loadBubbleData();

protected:
    bool choicesEnabled() const override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<BubblePackData> m_listBubble;
};
