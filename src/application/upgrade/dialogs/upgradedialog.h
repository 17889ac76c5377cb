#pragma once

#include "windowdrag.h"

#include <QDialog>

namespace Ui {
class UpgradeDialog;
}

// Announces a new client version: the release's header and title, the
// version badge, the change log and the no-reminder and upgrade buttons. The
// caller fills it, runs it once through execChoice and deletes it.
class UpgradeDialog : public QDialog
{
    Q_OBJECT

public:
    // Modes: 0 normal release, 1 gray release, 2 beta release; any other
    // value looks like 0.
    enum Mode { Formal = 0, Grayscale = 1, Beta = 2 };
    // The answers of execChoice.
    enum Choice { Closed = 0, NoRemind = 1, Upgrade = 2 };

    explicit UpgradeDialog(int mode, QWidget *parent = nullptr);
    ~UpgradeDialog() override;

    void setVersion(const QString &version);
    void setUpdateSize(qint64 bytes);
    void setDescription(const QString &text);
    void setCloseButtonVisible(bool visible);
    void setNoRemindVisible(bool visible);
    // Runs the dialog modally; 0 when it was closed without a button
    // (Escape too).
    int execChoice();

    int mode() const { return m_mode; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void applyLooks();
    void applyTexts();
    void choose(int choice);

    Ui::UpgradeDialog *ui;
    int m_mode;
    int m_choice = Closed;
    WindowDrag m_drag;
};
