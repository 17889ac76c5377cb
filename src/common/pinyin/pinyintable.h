#pragma once

// The GB2312 pinyin table, generated from data/pinyin/gb2312-pinyin.tsv: spans
// of codes (zone x 100 + position) in ascending order, each reading one
// syllable. Level 1 spans many codes each; level 2 one code each.
namespace PinyinTable {

struct Span
{
    int first;
    int last;
    int syllable; // index into `syllables`
};

extern const char *const syllables[];
extern const Span spans[];
extern const int spanCount;

} // namespace PinyinTable
