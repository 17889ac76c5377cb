#pragma once

#include <QHash>

class BaseEvent;

// The inbound handler's rows that belong to the plug-in host itself: the
// subscription registry, the forward to the chat panel, the saved head
// picture, and the codes the main program only reads (freeing what they carry).
namespace HostEventRows {

using Row = void (*)(BaseEvent *event);
const QHash<int, Row> &rows();

} // namespace HostEventRows
