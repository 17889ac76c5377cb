/*
 * Relays each share or schedule request from slot to signal of the same name, passing the maximum
 * count on unchanged.
 */
#include "mail/kemailinnerwebobject.h"

KeMailInnerWebObject::KeMailInnerWebObject(QObject *parent)
    : QObject(parent)
{ }

void KeMailInnerWebObject::slot_mailShare(int nMaxCount)
{
    emit signal_mailShare(nMaxCount);
}

void KeMailInnerWebObject::slot_scheduleSelect(int nMaxCount)
{
    emit signal_scheduleSelect(nMaxCount);
}

void KeMailInnerWebObject::slot_onLineDocShare(int nMaxCount)
{
    emit signal_onLineDocShare(nMaxCount);
}
