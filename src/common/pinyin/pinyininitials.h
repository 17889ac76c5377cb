#pragma once

#include <QChar>

// The first letter of the Mandarin reading of each CJK ideograph from U+4E00
// to U+9FA5 (written by tools/gen-pinyin initials into data/pinyin/).
class PinyinInitials
{
public:
    static constexpr ushort kFirst = 0x4E00;
    static constexpr int kCount = 20902;

    // The upper-case initial of an ideograph in the table's range, else 0.
    static char letterOf(QChar c);
    // The whole table: kCount letters, in code-point order.
    static const char *table();
};
