#pragma once

#include <QString>

class QFontMetrics;

// The text as it fits `width` pixels: unchanged when it fits, otherwise the
// longest beginning that fits with "..." after it ("..." alone when nothing
// does). The beginning is found by halving, so a title of a million
// characters costs some twenty measurements.
QString elideTextToWidth(const QString &text, int width, const QFontMetrics &metrics);
