#pragma once

// The inbound rows through which the plug-ins drive the main window's
// operations: tabs and panels, relays to the chat and friends panels,
// counters, the emoticon picker, the mail container and the window's state.
namespace OperationEventRows {

// Adds every row; false when the bus refused one.
bool add();

} // namespace OperationEventRows
