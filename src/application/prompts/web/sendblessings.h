#pragma once

#include <QPoint>
#include <QWidget>

class SysUIData;

namespace Ui {
class SendBlessings;
}

// A small frameless window showing the blessings page (or another page at a
// size the caller asks for) in an embedded view, with minimise and close
// buttons in a bar below the page. It is deleted when closed, and says so
// first with signal_close. GUI thread only.
class SendBlessings : public QWidget
{
    Q_OBJECT

public:
    explicit SendBlessings(QWidget *parent = nullptr);
    ~SendBlessings() override;

    // The service's blessings page, with the passport cookies.
    void loadBlessingPage();
    // A page of its own at width x height (before DPI scaling).
    void loadPage(int height, int width, const QString &url);

signals:
    void signal_close();

public slots:
    void slot_close();
    void slot_min();
    void slot_skinChange(const SysUIData &skin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::SendBlessings *ui;
    QPoint m_dragOffset;
};
