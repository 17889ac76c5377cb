#pragma once

#include <QString>

// Stands for the version-check and upgrade window until it is part of the
// program: each call logs one WARN line with its flags, and no dialog is ever
// shown.
class upGrade
{
public:
    bool isDialogShown() const { return false; }
    void setManualCheck(bool manual) { m_bManual = manual; }
    void setShowSearching(bool showSearching) { m_bShowSearching = showSearching; }
    void connectToServer(bool isAuto);

private:
    bool m_bManual = false;
    bool m_bShowSearching = false;
};
