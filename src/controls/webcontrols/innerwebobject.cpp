/*
 * Holds the recipients for reading as properties and passes each slot call on as a signal with its
 * argument unchanged.
 */
#include "innerwebobject.h"

InnerWebObject::InnerWebObject(QObject *parent)
    : QObject(parent)
{
}

// Neither property has a change signal, so a reader sees new values only on its next read.
void InnerWebObject::setShareMember(const QString &userIds, const QString &groupId)
{
    m_mailNotifyUserIds = userIds;
    m_groupId = groupId;
}

void InnerWebObject::slot_mailShare(int maxCount)
{
    emit signal_mailShare(maxCount);
}

void InnerWebObject::slot_scheduleSelect(int maxCount)
{
    emit signal_scheduleSelect(maxCount);
}

void InnerWebObject::slot_onLineDocShare(int maxCount)
{
    emit signal_onLineDocShare(maxCount);
}

void InnerWebObject::slot_openGloryHall(QString url)
{
    emit signal_openGloryHall(url);
}
