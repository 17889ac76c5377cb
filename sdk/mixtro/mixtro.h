#pragma once

// mixtro's exported interface: create_veiler() makes a controller, the caller
// drives it through these operations and gives it back to delete_veiler().
// The operations stay in this order: callers are compiled against it.

#include "mixtrorecords.h"

#include <stdint.h>

namespace ravo {

class mixtro
{
public:
    virtual ~mixtro() = default;
    virtual bool init() = 0;
    virtual void release() = 0;
    virtual void setLog(bool enable, const char *dir) = 0;
    virtual bool setParam(int kind, void *record) = 0;
    // 0 once publishing was attempted (its outcome reaches error_proc), -1 for 109 and 111.
    virtual int startStreaming(const char *url) = 0;
    virtual void stopStreaming() = 0;
    virtual void add_kertc_stream(const char *id, int index) = 0;
    virtual void remove_kertc_stream(const char *id) = 0;
    // Interleaved samples of 8, 16 or 32 bits; ts in milliseconds on the caller's clock.
    virtual void pushAudioFrame(const char *id, const void *data, int bitsPerSample, int sampleRate,
                                int channels, int framesPerChannel, uint64_t ts)
        = 0;
    // An I420 picture; ts in milliseconds on the caller's clock; reserved is not read.
    virtual void pushVideoFrame(const char *id, int kind, int rotate, int width, int height,
                                int yStride, int uStride, int vStride, const uint8_t *y,
                                const uint8_t *u, const uint8_t *v, uint64_t ts, int reserved)
        = 0;
};

} // namespace ravo

extern "C" {
ravo::mixtro *create_veiler();
void delete_veiler(ravo::mixtro *object);
}

// The exports' types, for callers that load mixtro at run time.
using CreateVeilerFunction = ravo::mixtro *(*)();
using DeleteVeilerFunction = void (*)(ravo::mixtro *);
