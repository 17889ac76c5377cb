#pragma once

#include <QString>

class QWidget;

// Stands for the new-version dialog (mode 1 gray release, 2 beta) until it is
// part of the program: execChoice logs one WARN line with what the dialog
// would show and answers 0, as a dialog closed without a choice.
class UpgradeDialog
{
public:
    explicit UpgradeDialog(int mode, QWidget *parent = nullptr);

    void setVersion(const QString &version) { m_version = version; }
    void setUpdateSize(qint64 bytes) { m_size = bytes; }
    void setDescription(const QString &description) { m_description = description; }
    // 0 closed, 1 skip this version, 2 download.
    int execChoice();

private:
    int m_mode;
    QString m_version;
    qint64 m_size = 0;
    QString m_description;
};
