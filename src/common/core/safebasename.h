#pragma once

#include <QString>

// The one way a name from outside (a user id, a name the service sends)
// becomes a single file or folder name: every "/", "\" and control character
// becomes "_", and a name that is "." or ".." becomes underscores, so the
// result can never leave the folder it is put in. Ordinary names are returned
// unchanged; an empty name stays empty.
QString safeBaseName(const QString &name);

// The rule for head-picture names from the service: false for "..", and for a
// name holding "/", "\" or NUL. Such a name is not used as a file name at all;
// the caller shows the default picture instead.
bool isPlainFileName(const QString &name);
