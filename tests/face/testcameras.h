#pragma once

#include "camera/camerabackend.h"

#include <QList>
#include <QString>

#include <memory>

// Cameras for the face tests, installed with CameraBackend::setFactory.
namespace TestCameras {

// What the cameras made through install() went through.
struct Record
{
    int opens = 0; // successful ones
    int closes = 0; // of an open device
    int reads = 0;
    bool open = false;
    QList<int> openedIndexes;
};

// Every camera from now on: the synthetic back end of `spec`, watched by
// `record`. remove() goes back to the selector.
void install(const QString &spec, std::shared_ptr<Record> record);
// Every camera from now on: one device "Memory camera" showing `frames` in
// turn, looped.
void installFrames(const QList<cv::Mat> &frames, std::shared_ptr<Record> record = nullptr);
void remove();

// The synthetic camera most face tests scan with.
inline const QString kGenerated = QStringLiteral("synthetic:Integrated Camera=generated");

} // namespace TestCameras
