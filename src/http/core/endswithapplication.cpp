#include "core/endswithapplication.h"

#include <QCoreApplication>

namespace EndsWithApplication {

void adopt(QObject *client)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!client || client->parent() || !application || application->thread() != client->thread())
        return;
    // The client is the connection's context: once deleted, it is not reached.
    QObject::connect(application, &QObject::destroyed, client, [client] { delete client; });
}

} // namespace EndsWithApplication
