#pragma once

#include <QString>
#include <QStringList>

// The name filter of the view's file chooser, made from a page's accept list:
// "image/*" gives the picture patterns, anything else the pattern of its last
// part ("image/png" -> "*.png", ".pdf" -> "*.pdf"); the entries joined by
// blanks.
class UploadNameFilter
{
public:
    static QString fromAcceptFilters(const QStringList &acceptFilters);
};
