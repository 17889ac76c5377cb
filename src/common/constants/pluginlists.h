#pragma once

#include <QString>

// The core plug-ins the plug-in manager may load: file names joined by commas.
// Fixed in the program, the same in every environment.
QString getPluginWhitelist();

// The same plug-ins under their macOS library names: the "/plugins/macdylib"
// value of "allurl.ini", or the built-in list when that value is missing or
// empty. A stored value is returned as it stands.
QString getMacPluginList();
