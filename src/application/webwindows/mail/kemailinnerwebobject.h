#pragma once

#include <QObject>
#include <QString>

// What a mail page's bridge could read and call: the chosen share recipients
// and the page's share and schedule requests. The chrome holds one; no page
// is given it.
class KeMailInnerWebObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mailNotifyUserIds READ mailNotifyUserIds)
    Q_PROPERTY(QString groupId READ groupId)

public:
    explicit KeMailInnerWebObject(QObject *parent = nullptr);

    QString mailNotifyUserIds() const { return m_mailNotifyUserIds; }
    QString groupId() const { return m_groupId; }

signals:
    void signal_mailShare(int nMaxCount);
    void signal_scheduleSelect(int nMaxCount);
    void signal_onLineDocShare(int nMaxCount);

public slots:
    void slot_mailShare(int nMaxCount);
    void slot_scheduleSelect(int nMaxCount);
    void slot_onLineDocShare(int nMaxCount);

private:
    QString m_mailNotifyUserIds;
    QString m_groupId;
};
