#pragma once

// The inbound handler's rows that act on the main window. The core cannot
// reach the window, so the program adds them to the bus before the plug-ins
// load.
namespace MainWindowEventRows {

// Adds every row; false when the bus refused one (it already serves the code).
bool add();

} // namespace MainWindowEventRows
