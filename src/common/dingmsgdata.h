#pragma once

#include "urgentmsgcore.h"

// One DING message (a dingmsginfo row). Crosses the plug-in boundary by
// pointer; the layout is that of UrgentMsgCore and is fixed.
struct DingMsgData : public UrgentMsgCore
{
};

Q_DECLARE_METATYPE(DingMsgData)
