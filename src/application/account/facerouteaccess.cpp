/*
 * Keeps two replaceable callables, one for the camera names and one for the face manager, and
 * forwards each query to the one set last.
 */
#include "facerouteaccess.h"

namespace {

FaceRouteAccess::CameraNames &cameraNamesHook()
{
    // Built on the first call, so a setter may run at any point of start-up.
    static FaceRouteAccess::CameraNames hook;
    return hook;
}

FaceRouteAccess::FaceManager &faceManagerHook()
{
    static FaceRouteAccess::FaceManager hook;
    return hook;
}

} // namespace

void FaceRouteAccess::setCameraNames(CameraNames query)
{
    cameraNamesHook() = std::move(query);
}

void FaceRouteAccess::setFaceManager(FaceManager manager)
{
    faceManagerHook() = std::move(manager);
}

QStringList FaceRouteAccess::cameraNames()
{
    const CameraNames &hook = cameraNamesHook();
    return hook ? hook() : QStringList();
}

QObject *FaceRouteAccess::faceManager()
{
    const FaceManager &hook = faceManagerHook();
    return hook ? hook() : nullptr;
}
