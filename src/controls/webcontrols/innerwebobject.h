#pragma once

#include <QObject>
#include <QString>

// What a page bridge of the in-app browser may read and call: the chosen
// share recipients and the page's share and honour-page requests.
class InnerWebObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mailNotifyUserIds READ mailNotifyUserIds)
    Q_PROPERTY(QString groupId READ groupId)

public:
    explicit InnerWebObject(QObject *parent = nullptr);

    QString mailNotifyUserIds() const { return m_mailNotifyUserIds; }
    QString groupId() const { return m_groupId; }
    void setShareMember(const QString &userIds, const QString &groupId);

signals:
    void signal_mailShare(int maxCount);
    void signal_scheduleSelect(int maxCount);
    void signal_onLineDocShare(int maxCount);
    void signal_openGloryHall(QString url);

public slots:
    void slot_mailShare(int maxCount);
    void slot_scheduleSelect(int maxCount);
    void slot_onLineDocShare(int maxCount);
    void slot_openGloryHall(QString url);

private:
    QString m_mailNotifyUserIds;
    QString m_groupId;
};
