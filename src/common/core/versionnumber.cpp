#include "core/versionnumber.h"

namespace {

// One part of a version text: its digits without leading zeros, or empty for
// 0 and for a part that is not a number.
QStringView significantDigits(QStringView part)
{
    if (part.isEmpty())
        return {};
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    }
    int first = 0;
    while (first < part.size() && part.at(first) == QLatin1Char('0'))
        ++first;
    return part.mid(first);
}

int comparePart(QStringView left, QStringView right)
{
    const QStringView a = significantDigits(left);
    const QStringView b = significantDigits(right);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i) < b.at(i) ? -1 : 1;
    }
    return 0;
}

// Takes the next part from `rest` (everything up to the next '.'); an
// exhausted text yields empty parts, which read 0.
QStringView takePart(QStringView &rest, bool &exhausted)
{
    if (exhausted)
        return {};
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        const QStringView part = rest;
        rest = {};
        exhausted = true;
        return part;
    }
    const QStringView part = rest.left(dot);
    rest = rest.mid(dot + 1);
    return part;
}

} // namespace

int VersionNumber::compare(QStringView left, QStringView right)
{
    bool leftDone = false;
    bool rightDone = false;
    while (!leftDone || !rightDone) {
        const int order = comparePart(takePart(left, leftDone), takePart(right, rightDone));
        if (order != 0)
            return order;
    }
    return 0;
}
