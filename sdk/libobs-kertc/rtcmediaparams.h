#pragma once

struct obs_source_frame;
struct obs_source_audio;

// Where an RtcMedia hands its frames: the callbacks and the pointer they get back.
struct RtcMediaParams
{
    void *opaque = nullptr;
    void (*videoCallback)(void *opaque, const obs_source_frame *frame) = nullptr;
    void (*audioCallback)(void *opaque, const obs_source_audio *audio) = nullptr;
};
