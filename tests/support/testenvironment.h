#pragma once

#include <QString>

namespace TestSupport {

// Prepares the process before the application object exists: a platform when
// none is set, the web engine's switches, and private HOME and XDG folders
// under one temporary directory, so a test writes nothing outside them; fonts
// resolve through the build's font aliases unless FONTCONFIG_FILE is set. A child
// started by runChild() keeps its parent's folders.
void prepareEnvironment();

// Runs once the application object exists: keeps the GL drivers it loads
// mapped to the end, so what a driver keeps for its life is not reported as a
// leak from an unloaded module.
void applicationStarted();

// The build's Resources folder (bin/Resources beside TovaneIM): pictures, the
// icon font, the font aliases, the emoticon set files and the catalogues.
QString resourcesDir();

// The temporary root holding HOME and the XDG folders of this test program.
QString sandboxRoot();

// A fresh, empty directory inside the sandbox, for one test case.
QString makeCaseDir(const QString &name);

} // namespace TestSupport
