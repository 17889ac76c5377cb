/*
 * Construction only passes the parent on; the member initialisers give the starting values.
 */
#include "core/cserversettings.h"

CServerSettings::CServerSettings(QObject *parent)
    : QObject(parent)
{ }
