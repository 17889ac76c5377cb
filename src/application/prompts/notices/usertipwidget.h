#pragma once

#include <QPoint>
#include <QWidget>

namespace Ui {
class UserTipWidget;
}

// The application-modal tip of a failed enterprise registration: a title,
// one line saying why and an affirm button. Its creator makes it without a
// parent, picks the tip and shows it; it deletes itself when closed. It can
// be dragged by any point of its painted frame.
class UserTipWidget : public QWidget
{
    Q_OBJECT

public:
    explicit UserTipWidget(QWidget *parent = nullptr);
    ~UserTipWidget() override;

    // 0 the network tip (mode 0); 1 the name, 2 the short name already
    // registered (mode 1); any other type changes nothing.
    void setTipType(int type);
    int tipMode() const { return m_tipMode; }

public slots:
    void slot_btnAffirmClicked();
    void slot_btnCloseClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::UserTipWidget *ui;
    QPoint m_dragOffset;
    int m_tipMode = 0;
};
