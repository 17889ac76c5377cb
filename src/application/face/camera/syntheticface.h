#pragma once

#include <opencv2/core/mat.hpp>

// A drawn face for the synthetic camera: hair, brows, eyes with pupils, nose
// and mouth on a skin-coloured oval, in front of a gradient. The frontal face
// detector finds it at 0.8 to 1.4 times the size of a 320 x 240 frame's face.
namespace SyntheticFace {

// The face of a frame of the given size, as the camera shows it: centred, a
// few pixels of drift that follow the frame number, and the eyes shut for
// three frames in every two seconds' worth (at `rate` frames per second; 0
// counts as 15).
void drawFrame(cv::Mat &frame, int frameNumber, int rate);

// The background and one face whose oval is `faceHeight` pixels high around
// `centre`; `eyesOpen` false draws the lids shut.
void drawBackground(cv::Mat &frame);
void drawFace(cv::Mat &frame, cv::Point centre, int faceHeight, bool eyesOpen);

// The face height drawFrame uses for a frame of `frameHeight` rows.
int defaultFaceHeight(int frameHeight);

} // namespace SyntheticFace
