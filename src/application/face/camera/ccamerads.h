#pragma once

#include <memory>

struct _IplImage;
typedef struct _IplImage IplImage;
class CameraBackend;

// One camera, handing out single frames as 8-bit BGR images with row 0 at the
// top. The frames come from a CameraBackend (this machine's devices or the
// synthetic camera, see CameraBackend::create). The image a capture returns
// belongs to the camera: it stays valid until the next capture or close, and
// is reused while the frame size holds.
//
// Used from the thread that made it; the static device queries may run on
// any thread.
class CCameraDS
{
public:
    // A capture waits this long for a frame (scaled by TimeoutScale).
    static constexpr int kCaptureWaitMs = 2000;

    CCameraDS();
    virtual ~CCameraDS();

    static int cameraCount();
    // Writes device `index`'s name into `buffer` (its size counts the
    // terminator), cut to fit. False only when there is no device at all;
    // true with the buffer untouched for an index past the last device.
    static bool cameraName(int index, char *buffer, int bufferSize);

    // Only the backend's device can show a property page: `showPropertyPage`
    // changes nothing here. `width` and `height` are asked of the device; the
    // frames keep the size it delivers.
    bool openCamera(int index, bool showPropertyPage = false, int width = 320, int height = 240);
    void closeCamera();
    // Null on a closed camera and when no frame arrived within the wait.
    IplImage *captureFrame();
    // Analogue capture cards route their input on their own here.
    void routeCrossbar();

    bool isConnected() const { return m_connected; }
    int frameWidth() const { return m_frameWidth; }
    int frameHeight() const { return m_frameHeight; }
    long bufferSize() const { return m_bufferSize; }

private:
    bool m_connected = false;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    long m_bufferSize = 0;
    IplImage *m_frame = nullptr;
    std::unique_ptr<CameraBackend> m_backend;
};
