/*
 * Ties one counted use of the engine to each object's life, from its constructor to its
 * destructor.
 */
#include "qcefview/ccefwindow.h"

#include "log/clogmanger.h"
#include "qcefview/ccefmanager.h"

CCefWindow::CCefWindow(QObject *parent)
    : QObject(parent)
{
    CCefManager::getInstance()->initializeCef();
}

CCefWindow::~CCefWindow()
{
    IMLOG_DEBUG << "~CCefWindow()1";
    IMLOG_DEBUG << "~CCefWindow()";
    CCefManager::getInstance()->uninitializeCef();
}
