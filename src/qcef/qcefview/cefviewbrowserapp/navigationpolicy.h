#pragma once

#include <QString>

// Which addresses a page may open. Web and the program's own schemes load; a
// local file loads only when it exists and the program, not a click, asked
// for it; anything else (mail, telephone, custom protocols) is handed to the
// view as a clicked link and not loaded.
namespace NavigationPolicy {

enum class Decision { Proceed, Cancel, LinkClicked };

// A load the program started.
Decision decide(const QString &scheme, bool fileExists, bool userGesture);

// A navigation the page started itself (its script, a frame, a redirect, a
// click, its own reload or history step), or the program's reload or history
// step of the main frame: as above, and then a local file only inside the
// folders of the local pages the program loaded into the page, and the
// program's resources only from a local page (the program's steps count as
// one).
Decision decideForPage(const QString &scheme, bool fileExists, bool fileInPageFolder,
                       bool userGesture, bool fromLocalPage);

} // namespace NavigationPolicy
