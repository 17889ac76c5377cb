#pragma once

// The compiled-in rows of the built-in emoticon sets, generated at build time
// by tools/gen-emoticons from data/emoticons/emoticons.tsv. Plain constant data,
// so it is ready before any static initialisation runs.
namespace BuiltinEmoticonData {

struct BuiltinEmoticonSet
{
    const char *key;    // the set key, compared in its translated form
    const char *folder; // the set folder, relative to the program folder
    const char *json;   // UTF-8 {"emoticons": [row, ...]}
};

extern const BuiltinEmoticonSet kSets[];
extern const int kSetCount;

} // namespace BuiltinEmoticonData
