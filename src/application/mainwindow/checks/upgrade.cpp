/*
 * Reports a version check through MissingWindow with its three flags as 0 or 1, for example
 * "manual=1 searching=0 auto=0".
 */
#include "upgrade.h"

#include "window/missingwindow.h"

void upGrade::connectToServer(bool isAuto)
{
    MissingWindow::open(QStringLiteral("upGrade::connectToServer"),
                        QStringLiteral("manual=%1 searching=%2 auto=%3")
                            .arg(int(m_bManual))
                            .arg(int(m_bShowSearching))
                            .arg(int(isAuto)));
}
