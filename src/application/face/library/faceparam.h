#pragma once

#include <cstdint>

// The parameters of the face library's multi-frame capture, in the order the
// engine fills them (four 1s, 40.0, 1.0, 5, 5, 3, 1, false). What each one
// means in our face library:
struct FaceParam
{
    // 1: the grey frame is equalised before the face search; 0: plain grey.
    std::int32_t equaliseFrame = 1;
    // 1: a frame's largest face is the face; 0: the first one found.
    std::int32_t largestFace = 1;
    // 1: MultiFrameFaceGet gives the sharpest face held (variance of the
    // Laplacian); 0: the latest one.
    std::int32_t pickSharpest = 1;
    // 1: the face picture has a margin of a fifth of the face box on every
    // side (cut at the frame's edges); 0: the bare box.
    std::int32_t withMargin = 1;
    // The smallest face side, in pixels of the frame, the search looks for.
    float minFaceSize = 40.0f;
    // The search runs on the frame scaled by this factor (0 < factor <= 1).
    float searchScale = 1.0f;
    // MultiFrameFaceGet stays empty until this many frames with a face are held.
    std::int32_t framesNeeded = 5;
    // At most this many frames are held; the oldest goes (>= framesNeeded).
    std::int32_t framesKept = 5;
    // The face search's neighbour count (higher: fewer, surer faces).
    std::int32_t minNeighbours = 3;
    // A frame showing more faces than this is not held (0: no limit).
    std::int32_t maxFaces = 1;
    // true: the face picture is 8-bit grey; false: 8-bit BGR.
    bool greyPicture = false;
};
