#pragma once

#include <QString>

class QWidget;

namespace TestSupport {

// Why a newly opened window is not where a window without a place of its own
// belongs: centred on the shown main window (on the screen when `mainWindow`
// is null or hidden) and within the screen's available area. Empty when it is.
QString placementFault(const QWidget *window, const QWidget *mainWindow);

} // namespace TestSupport
