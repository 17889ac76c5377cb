#pragma once

#include "records/account/sysuidata.h"
#include "windowdrag.h"

#include <QDialog>

class QTimer;

namespace Ui {
class ImageExportDialog;
}

// The small window shown while a group is packed into a zip file. Its bar
// advances on a timer, not on real progress (0, 10, ..., 90 a second apart,
// then 99), and the window closes and deletes itself when the export ends.
class ImageExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ImageExportDialog(QWidget *parent = nullptr);
    ~ImageExportDialog() override;

public slots:
    void slot_SkinChange(SysUIData skin);
    void slot_timeOut();
    void slot_imageExportFinished();

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void retranslate();

    Ui::ImageExportDialog *ui;
    QTimer *m_timer = nullptr;
    int m_progress = 0;
    WindowDrag m_drag;
    bool m_dragging = false;
};
