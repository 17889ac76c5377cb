/*
 * Opens allurl.ini beside the program for all callers: the first openAllUrlIni call makes the
 * holder, which stays alive through exit because a plain static pointer runs no destructor.
 */
#include "constants/serverurlregistry.h"

#include <QCoreApplication>
#include <QSettings>

ServerUrlRegistry::ServerUrlRegistry()
    : settings(new QSettings(QCoreApplication::applicationDirPath() + QLatin1String("/allurl.ini"),
                             QSettings::IniFormat))
{
}

ServerUrlRegistry::~ServerUrlRegistry()
{
    delete settings;
    settings = nullptr;
}

ServerUrlRegistry *openAllUrlIni()
{
    static ServerUrlRegistry *instance = nullptr;
    if (!instance)
        instance = new ServerUrlRegistry;
    return instance;
}
