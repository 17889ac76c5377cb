#pragma once

#include "qcefview/qcefviewexport.h"

#include <QStringList>

// Set on a view, answers every file chooser of its pages in place of the
// view's own rule.
class QCEFVIEW_EXPORT CefDialogHandler
{
public:
    enum FileDialogMode { FileDialogOpen = 0, FileDialogOpenMultiple = 1 };

    virtual ~CefDialogHandler() = default;
    // The chosen paths; an empty list when nothing was chosen.
    virtual QStringList OnFileDialog(FileDialogMode mode, const QStringList &acceptFilters) = 0;
};
