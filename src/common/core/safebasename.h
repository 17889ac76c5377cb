#pragma once

#include <QString>

// The one way a name from outside (a user id, a name the service sends)
// becomes a single file or folder name: every "/", "\" and control character
// becomes "_", and a name that is "." or ".." becomes underscores, so the
// result can never leave the folder it is put in. Ordinary names are returned
// unchanged; an empty name stays empty.
QString safeBaseName(const QString &name);

// A name from outside as the name of a downloaded file: safeBaseName, and
// never ending in ".tmp" or ".tmp.cfg", so that it cannot be the temporary
// file or the resume record ("<name>.tmp", "<name>.tmp.cfg") of another
// download in the same folder. Names of that shape get one "_" more; other
// names stay as safeBaseName gives them.
QString safeDownloadName(const QString &name);

// A name from outside as a save dialog proposes it: safeBaseName without the
// bidirectional controls, with which "invoice\u202Etxt.exe" shows as
// "invoiceexe.txt".
QString proposedSaveName(const QString &name);

// The rule for head-picture names from the service: false for "." and "..",
// which name folders, and for a name holding "/", "\" or NUL. Such a name is
// not used as a file name at all; the caller shows the default picture instead.
bool isPlainFileName(const QString &name);
