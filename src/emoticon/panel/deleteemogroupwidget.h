#pragma once

#include "windowdrag.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class DeleteEmoGroupWidget;
}

// The window "删除表情分组": deleting a custom group that still holds
// emoticons either deletes them with it or moves them into another group.
// The choice leaves in one signal; the picker carries it out.
class DeleteEmoGroupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DeleteEmoGroupWidget(QWidget *parent = nullptr);
    ~DeleteEmoGroupWidget() override;

    void showDialog(const QString &group, const QStringList &groups);
    int deleteType() const { return m_deleteType; }

signals:
    // deltype 0: the emoticons go with the group; 1: they move into
    // strSaveGroupName.
    void signal_delEmoGroup(int deltype, QString strDelGroupName, QString strSaveGroupName);

public slots:
    void slot_close();
    void slot_getDelInfo();
    void slot_getDelType();

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void retranslate();

    Ui::DeleteEmoGroupWidget *ui;
    int m_deleteType = 1;
    QString m_group;
    QStringList m_moveToItems;
    WindowDrag m_drag;
    bool m_dragging = false;
};
