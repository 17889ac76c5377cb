#pragma once

#include <QList>

class SysUIData;

namespace ColourThemes {

// The three colour themes defined in code, in this order: ThemeGreen,
// ThemeBlue and ThemeGrey. Their pictures are compiled-in resources under
// ":/MainWindow/Resources/NewThemes/<theme>/"; the names are translated from
// the keys "ThemeGreen", "ThemeBlue" and "ThemeGrey". The theme loader puts
// the personality themes after them.
QList<SysUIData> build();

} // namespace ColourThemes
