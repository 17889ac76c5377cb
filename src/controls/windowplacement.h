#pragma once

class QWidget;

// Where a window opens whose own rules name no place: centred on the main
// window while it is on screen, otherwise on the available area of the
// screen, and always kept within that area.
namespace WindowPlacement {

// The main window's object name, as its form gives it.
inline constexpr char kMainWindowName[] = "CMainWindowNew";

// Moves a window that is not shown yet; a shown one stays where the user put it.
void centreOnMainWindow(QWidget *window);

} // namespace WindowPlacement
