#pragma once

#include <QString>

// The folder the picker's picture dialogs open in: the one the user last
// added pictures from, kept in the user's settings.
class AddFolderHistory
{
public:
    static QString folder();
    // Remembers the folder of the first chosen file unless it lies inside
    // the remembered one.
    static void remember(const QString &firstFile);
};
