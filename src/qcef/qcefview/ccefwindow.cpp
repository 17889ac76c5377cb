#include "qcefview/ccefwindow.h"

#include "qcefview/ccefmanager.h"

#include <QDebug>

CCefWindow::CCefWindow(QObject *parent)
    : QObject(parent)
{
    CCefManager::getInstance()->initializeCef();
}

CCefWindow::~CCefWindow()
{
    qDebug() << "~CCefWindow()1";
    qDebug() << "~CCefWindow()";
    CCefManager::getInstance()->uninitializeCef();
}
