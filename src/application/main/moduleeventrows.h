#pragma once

// The inbound rows of the modules above the core (the main window, the corner
// popups, the vote windows), added to the bus in one place. The program calls
// this before the plug-ins load; tests call the same.
namespace ModuleEventRows {

// Adds every module's rows; false when the bus refused one (already served).
bool add();

} // namespace ModuleEventRows
