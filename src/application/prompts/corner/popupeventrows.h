#pragma once

// The inbound handler's rows that reach the corner popups directly: an
// invitation withdrawn (4346), a file notice to close (4347), a
// remote-assistance request ended (4573), a conference invitation (4865) and
// a call invitation (4962).
namespace PopupEventRows {

// Adds every row; false when the bus refused one (it already serves the code).
bool add();

} // namespace PopupEventRows
