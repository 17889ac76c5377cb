#pragma once

#include <QString>

// Which addresses a page may open. Web and the program's own schemes load; a
// local file loads only when it exists and the program, not a click, asked
// for it; anything else (mail, telephone, custom protocols) is handed to the
// view as a clicked link and not loaded.
namespace NavigationPolicy {

enum class Decision { Proceed, Cancel, LinkClicked };

Decision decide(const QString &scheme, bool fileExists, bool userGesture);

} // namespace NavigationPolicy
