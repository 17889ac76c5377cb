#pragma once

#include <QStringView>

// Dotted client version numbers ("5.44.3.0") as the update checks compare
// them: part by part from the left, the first differing part decides. A
// missing part reads 0, so "5.44.3" equals "5.44.3.0"; a part that is not a
// plain decimal number reads 0. Parts are compared as numbers of any length
// (leading zeros ignored), never converted, so no size overflows. Linear in
// the length of the two texts.
class VersionNumber
{
public:
    // Negative when `left` is older than `right`, 0 when equal, positive when
    // newer.
    static int compare(QStringView left, QStringView right);
    // True when `offered` is newer than `current`.
    static bool isNewer(QStringView offered, QStringView current)
    {
        return compare(offered, current) > 0;
    }
};
