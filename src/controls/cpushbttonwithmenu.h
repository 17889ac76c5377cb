#pragma once

#include <QMap>
#include <QPushButton>

class CMenuEx;
class QAction;

// A push button carrying a menu of text actions; the chosen action is
// reported with the button's text. The menu opens on a right press only in
// right-click mode; a left click stays an ordinary clicked().
class CPushBttonWithMenu : public QPushButton
{
    Q_OBJECT
public:
    explicit CPushBttonWithMenu(QWidget *parent = nullptr);

    void addMenuAction(const QString &text);
    // Unknown texts are ignored.
    void setActionEnabled(const QString &text, bool enabled);
    void setRightClickMenu(bool rightClick);
    bool isRightClickMenu() const;

signals:
    void signal_triggerAction(QString buttonText, QString actionText);

public slots:
    void slot_triggerAction(QAction *action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_rightClickMenu = false;
    CMenuEx *m_menu = nullptr;
    QMap<QString, QAction *> m_actions;
};
