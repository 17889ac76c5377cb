#pragma once

#include "windowdrag.h"

#include <QStringList>
#include <QWidget>

class SysUIData;

namespace Ui {
class AddEmoSelectWidget;
}

// The window "添加表情": files pictures from a chat into a custom group the
// user chooses, or into a group made on the spot. The main window keeps one
// and hands it each request's pictures; closing only hides it.
class AddEmoSelectWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AddEmoSelectWidget(QWidget *parent = nullptr);
    ~AddEmoSelectWidget() override;

    void setData(const QStringList &pictures);
    QStringList comboItems() const { return m_comboItems; }

signals:
    void signal_picNotexist();

public slots:
    void slot_SkinChange(SysUIData skin);
    void slot_Close();
    void slot_addEmoToGroup();
    void slot_cancel();
    void slot_AddGroup();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applySkin();
    void fillCombo(int selectRow);

    Ui::AddEmoSelectWidget *ui;
    QStringList m_pictures;
    QStringList m_comboItems;
    QStringList m_customGroups;
    QStringList m_defaultItem;
    WindowDrag m_drag;
    bool m_dragging = false;
};
