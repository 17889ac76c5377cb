#pragma once

// The stream library's data files: the list of interface languages in
// "locale.ini" and one translation file per language under "locale/".

#include <string>
#include <utility>
#include <vector>

// Looks `file` up under "data/obs-studio/", then "../../data/obs-studio/",
// both relative to the current directory. `path` holds the last path tried.
bool getDataFilePath(const std::string &file, std::string &path);

// The (tag, display name) pairs of locale.ini in its order. False, with the
// reason in `error`, when the file cannot be found or opened.
bool getLocaleNames(std::vector<std::pair<std::string, std::string>> &names, std::string &error);

// The locale.ini tags that match the user's preferred languages, in the
// user's order: a tag that is the start of the language wins, else the first
// tag with the same two first letters.
bool getPreferredLocales(std::vector<std::string> &tags, std::string &error);
