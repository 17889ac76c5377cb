#pragma once

#include <QString>

// Which addresses a page may open. Web and the program's own schemes load; a
// local file loads only when it exists and the program, not a click, asked
// for it; the engine's own pages and debug addresses (chrome:) never load;
// anything else (mail, telephone, scripts, custom protocols) is handed to the
// view as a clicked link and not loaded.
namespace NavigationPolicy {

enum class Decision { Proceed, Cancel, LinkClicked };

// A load the program started.
Decision decide(const QString &scheme, bool fileExists, bool userGesture);

// A navigation the page started itself (its script, a frame, a redirect, a
// click, its own reload or history step), or the program's reload or history
// step of the main frame: as above, and then a local page only as
// opensLocalPage says, a file besides only inside the folders of the local
// pages the program loaded into the page. `byLocalDocument`: a local document
// or the program's step started it.
Decision decideForPage(const QString &scheme, bool fileExists, bool fileInPageFolder,
                       bool userGesture, bool byLocalDocument);

// The one rule for a step to a local page (a file or a program resource), of
// the navigation policy and of the pages' interceptors alike: only the
// program or a local document opens one; a remote document, or one of no
// origin, never does, whatever page it sits in. Other addresses pass.
bool opensLocalPage(const QString &scheme, bool byProgram, bool byLocalDocument);

} // namespace NavigationPolicy
