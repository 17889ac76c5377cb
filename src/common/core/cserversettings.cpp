#include "cserversettings.h"

CServerSettings::CServerSettings(QObject *parent)
    : QObject(parent)
{ }
