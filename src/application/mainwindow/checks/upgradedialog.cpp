/*
 * Passes the dialog's mode, version and size to MissingWindow and answers 0, the value UpdateOffer
 * names Closed.
 */
#include "upgradedialog.h"

#include "window/missingwindow.h"

UpgradeDialog::UpgradeDialog(int mode, QWidget *)
    : m_mode(mode)
{ }

int UpgradeDialog::execChoice()
{
    MissingWindow::open(
        QStringLiteral("UpgradeDialog"),
        QStringLiteral("mode=%1 version=%2 size=%3").arg(m_mode).arg(m_version).arg(m_size));
    return 0;
}
