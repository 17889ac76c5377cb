#pragma once

#include <QHash>

class BaseEvent;

// The inbound handler's rows that re-emit a plug-in's event as a signal of
// the signal hub (MainSignalSender).
namespace HubEventRows {

using Row = void (*)(BaseEvent *event);
const QHash<int, Row> &rows();

} // namespace HubEventRows
