#pragma once

#include "records/urgent/urgentmsgcore.h"

// One DING message (a dingmsginfo row). Crosses the plug-in boundary by
// pointer; the layout is that of UrgentMsgCore and is fixed.
struct DingMsgData : public UrgentMsgCore
{
};

Q_DECLARE_METATYPE(DingMsgData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int dingmsgdataMetaTypeIds[] = {
    qRegisterMetaType<DingMsgData>("DingMsgData"),
};
