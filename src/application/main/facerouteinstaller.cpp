/*
 * Registers with FaceRouteAccess a camera listing and a getter for the shared face manager; both
 * run only when asked.
 */
#include "facerouteinstaller.h"

#include "camera/ccamerads.h"
#include "facerouteaccess.h"
#include "manager/cfacedetectmgr.h"

namespace FaceRouteInstaller {

QStringList cameraNames()
{
    QStringList names;
    const int count = CCameraDS::cameraCount();
    for (int index = 0; index < count; ++index) {
        // Zeroed afresh for each device, so no name keeps characters of the one before.
        char name[1024] = {};
        CCameraDS::cameraName(index, name, int(sizeof name));
        names << QString::fromLocal8Bit(name);
    }
    return names;
}

void install()
{
    FaceRouteAccess::setCameraNames(&cameraNames);
    FaceRouteAccess::setFaceManager([]() -> QObject * { return CFaceDetectMgr::instance(); });
}

} // namespace FaceRouteInstaller
