/*
 * Chooses the source of camera frames. create() asks the factory first, then the selected text,
 * then the environment variable, and falls back to V4L2 when the text names nothing usable. The
 * mutex guards the two process-wide settings.
 */
#include "camera/camerabackend.h"

#include "camera/syntheticcamerabackend.h"
#include "camera/v4l2camerabackend.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex selectionMutex;
QString selectedSpec;
CameraBackend::Factory selectedFactory;

} // namespace

CameraBackend::~CameraBackend() = default;

std::unique_ptr<CameraBackend> CameraBackend::fromSpec(const QString &spec)
{
    if (spec.isEmpty() || spec == QLatin1String("v4l2"))
        return std::make_unique<V4l2CameraBackend>();
    // The folder is what follows the five characters of the prefix: "v4l2:/tmp/cams" gives
    // "/tmp/cams".
    if (spec.startsWith(QLatin1String("v4l2:")))
        return std::make_unique<V4l2CameraBackend>(spec.mid(5));
    return SyntheticCameraBackend::fromSpec(spec);
}

std::unique_ptr<CameraBackend> CameraBackend::create()
{
    QString spec;
    {
        QMutexLocker lock(&selectionMutex);
        // The factory runs with the mutex held, so it must not call select(), setFactory() or
        // create(), which would deadlock.
        if (selectedFactory)
            return selectedFactory();
        spec = selectedSpec;
    }
    if (spec.isEmpty())
        spec = qEnvironmentVariable("TOVANE_CAMERA");
    std::unique_ptr<CameraBackend> backend = fromSpec(spec);
    // A broken setting leaves the machine's own cameras.
    return backend ? std::move(backend) : std::make_unique<V4l2CameraBackend>();
}

bool CameraBackend::select(const QString &spec)
{
    // A trial back end is built and dropped just to check the text.
    if (!spec.isEmpty() && !fromSpec(spec))
        return false;
    QMutexLocker lock(&selectionMutex);
    selectedSpec = spec;
    return true;
}

void CameraBackend::setFactory(Factory factory)
{
    QMutexLocker lock(&selectionMutex);
    selectedFactory = std::move(factory);
}
