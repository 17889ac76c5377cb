#pragma once

#include <QStringList>

// Start-up's part of the switch-enterprise dialog's face route: the camera
// list and the face manager, handed to FaceRouteAccess.
namespace FaceRouteInstaller {

// The names of this machine's video input devices, in device order.
QStringList cameraNames();
// Sets both hooks; the manager is made the first time its hook is asked.
void install();

} // namespace FaceRouteInstaller
