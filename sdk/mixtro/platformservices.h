#pragma once

// What the stream library's settings and start-up need of the system.

#include <string>
#include <vector>

// The user's preferred interface languages, most wanted first, as tags such
// as "de-DE": LANGUAGE (a list split at ':'), then LC_ALL, LC_MESSAGES and
// LANG. Encodings and modifiers are dropped; "C" and "POSIX" name none.
std::vector<std::string> getUserPreferredLocales();

// Audio ducking has no counterpart here: nothing changes, the result is false.
bool disableAudioDucking(bool disable);

// The folder of the file that holds mixtro's code, or empty when unknown.
std::string mixtroFolder();

// Opens the X display that libobs draws with and selects its X11 EGL platform;
// null when there is no display.
void *openLibobsDisplay();
void closeLibobsDisplay(void *display);
