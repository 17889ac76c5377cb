#pragma once

#include <QString>

// libobs hosted directly by a test program on the X display: started once per
// process with a 1280x720 I420 canvas at 25 frames per second and 48 kHz stereo.
class ObsHost
{
public:
    ObsHost() = default;
    ~ObsHost();

    ObsHost(const ObsHost &) = delete;
    ObsHost &operator=(const ObsHost &) = delete;

    // False with `error` set when there is no display or libobs does not start.
    bool start(const QString &moduleConfigDir, QString *error);
    // Opens and initialises libobs-kertc from the SDK's folder, its data folder
    // beside it; false with `error` set on failure.
    bool loadKertc(const QString &sdkDir, QString *error);
    // Returns once the sources released so far are destroyed.
    static void waitForDestroyedSources();
    // Shuts libobs down; returns how many of its allocations are left.
    long shutdown();

private:
    void *m_display = nullptr;
    bool m_started = false;
};
