#pragma once

struct RtcFrame;
struct obs_source_audio;

// Where an RtcMedia hands its frames: the callbacks and the pointer they get back.
struct RtcMediaParams
{
    void *opaque = nullptr;
    // A filled I420 picture, which now belongs to the callback.
    void (*videoCallback)(void *opaque, RtcFrame *frame) = nullptr;
    void (*audioCallback)(void *opaque, const obs_source_audio *audio) = nullptr;
};
