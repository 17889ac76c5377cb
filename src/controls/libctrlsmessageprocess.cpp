/*
 * Hands out a single receiver, built on first use and not deleted here, that accepts custom events
 * unread.
 */
#include "libctrlsmessageprocess.h"

#include <QEvent>

LibCtrlsMessageProcess *LibCtrlsMessageProcess::instance()
{
    static LibCtrlsMessageProcess *receiver = new LibCtrlsMessageProcess;
    return receiver;
}

LibCtrlsMessageProcess::LibCtrlsMessageProcess() = default;

void LibCtrlsMessageProcess::customEvent(QEvent *event)
{
    event->accept();
}
