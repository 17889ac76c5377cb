#pragma once

#include "windowdrag.h"

#include <QWidget>

namespace Ui {
class CMobileDownUrl;
}
class SysUIData;

// The invitation to install the mobile client: the QR code of its download
// page, and the page's address for a phone's browser. One window at a time;
// closing (its button or Escape) deletes it, and the next instance() builds a
// fresh one. The tip and address lines take the skin's theme colour. It can
// be dragged by any point of its frame. GUI thread only.
class CMobileDownUrl : public QWidget
{
    Q_OBJECT

public:
    static CMobileDownUrl *instance();
    explicit CMobileDownUrl(QWidget *parent = nullptr);
    ~CMobileDownUrl() override;

public slots:
    void slot_SkinChange(const SysUIData &skin);
    void slot_close();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void applyThemeColour(const QString &colour);

    Ui::CMobileDownUrl *ui;
    WindowDrag m_drag;
};
