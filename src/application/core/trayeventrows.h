#pragma once

#include <QHash>

class BaseEvent;

// The inbound handler's rows that reach the notification-area icon, its
// unread alerts and its popups (SystemTrayManager).
namespace TrayEventRows {

using Row = void (*)(BaseEvent *event);
const QHash<int, Row> &rows();

} // namespace TrayEventRows
