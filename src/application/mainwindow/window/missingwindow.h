#pragma once

#include <QString>

// Stands where the main window opens a window that is not part of the
// program yet: one WARN line naming the missing class.
class MissingWindow
{
public:
    static void open(const QString &className);
    // The same with what the window would have been given (never a secret).
    static void open(const QString &className, const QString &detail);
};
