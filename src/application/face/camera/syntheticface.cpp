/*
 * Draws a cartoon face over a gradient into a frame the caller has already allocated, with every
 * feature sized as a share of one face height. drawFrame paints the background first, derives the
 * blink and the head's drift from the frame number, and hands both to drawFace. Nothing is kept
 * between calls, so the same frame number, rate and frame size give the same picture again.
 */
#include "camera/syntheticface.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace SyntheticFace {

namespace {

// Channels are in OpenCV's order of blue, green, red: the skin is blue 150, green 180, red 225.
const cv::Scalar kSkin(150, 180, 225);
const cv::Scalar kHair(30, 40, 60);
const cv::Scalar kIris(70, 60, 40);
const cv::Scalar kPupil(10, 10, 10);
const cv::Scalar kWhite(235, 240, 240);
const cv::Scalar kLid(110, 140, 190);
const cv::Scalar kLash(40, 45, 60);
const cv::Scalar kMouth(70, 70, 160);
const cv::Scalar kNose(120, 150, 200);

// Rounds a share of the face height to whole pixels, but never below 1, so that small faces keep
// every feature: 8 * 0.02 rounds to 0 and becomes 1.
int scaled(int faceHeight, double share)
{
    return std::max(1, int(std::lround(faceHeight * share)));
}

} // namespace

int defaultFaceHeight(int frameHeight)
{
    // Multiplies before dividing, as the arithmetic is in integers: 240 rows give 144. Ten rows
    // would give 6 and are raised to 8.
    return std::max(8, frameHeight * 3 / 5);
}

void drawBackground(cv::Mat &frame)
{
    // A soft gradient from blue-grey at the top to a warmer grey below.
    for (int row = 0; row < frame.rows; ++row) {
        // Runs from 0 in the top row to 1 in the bottom one; a frame of a single row would divide
        // by zero and takes 0.
        const double t = frame.rows > 1 ? double(row) / (frame.rows - 1) : 0;
        const cv::Vec3b colour(cv::saturate_cast<uchar>(170 - 50 * t),
                               cv::saturate_cast<uchar>(160 - 40 * t),
                               cv::saturate_cast<uchar>(140 - 10 * t));
        frame.row(row).setTo(cv::Scalar(colour[0], colour[1], colour[2]));
    }
}

void drawFace(cv::Mat &frame, cv::Point centre, int faceHeight, bool eyesOpen)
{
    const int h = faceHeight;
    // Ellipse sizes are half axes, so a share of 0.5 makes the oval the full face height: for 144
    // pixels it is 55 by 72, about 110 wide and 144 high.
    const cv::Size oval(scaled(h, 0.38), scaled(h, 0.5));
    // Hair behind and above the face, then the face itself.
    cv::ellipse(frame, centre - cv::Point(0, scaled(h, 0.08)),
                cv::Size(scaled(h, 0.44), scaled(h, 0.5)), 0, 180, 360, kHair, cv::FILLED,
                cv::LINE_AA);
    // The order of painting matters: the skin covers the lower part of the hair, and the fringe
    // then goes over the forehead.
    cv::ellipse(frame, centre, oval, 0, 0, 360, kSkin, cv::FILLED, cv::LINE_AA);
    // Rows grow downwards, so the arc from 180 to 360 degrees is the upper half of the ellipse.
    cv::ellipse(frame, centre - cv::Point(0, scaled(h, 0.36)),
                cv::Size(scaled(h, 0.36), scaled(h, 0.16)), 0, 180, 360, kHair, cv::FILLED,
                cv::LINE_AA);

    const int eyeY = centre.y - scaled(h, 0.1);
    const int eyeDx = scaled(h, 0.16);
    const cv::Size eye(scaled(h, 0.085), scaled(h, 0.045));
    for (int side : { -1, 1 }) {
        const cv::Point eyeCentre(centre.x + side * eyeDx, eyeY);
        // Brow.
        cv::ellipse(frame, eyeCentre - cv::Point(0, scaled(h, 0.1)),
                    cv::Size(scaled(h, 0.1), scaled(h, 0.03)), 0, 190, 350, kHair, scaled(h, 0.025),
                    cv::LINE_AA);
        if (eyesOpen) {
            cv::ellipse(frame, eyeCentre, eye, 0, 0, 360, kWhite, cv::FILLED, cv::LINE_AA);
            cv::circle(frame, eyeCentre, scaled(h, 0.038), kIris, cv::FILLED, cv::LINE_AA);
            cv::circle(frame, eyeCentre, scaled(h, 0.02), kPupil, cv::FILLED, cv::LINE_AA);
        } else {
            // The lid covers the eye; only the lashes' line stays.
            cv::ellipse(frame, eyeCentre, eye, 0, 0, 360, kLid, cv::FILLED, cv::LINE_AA);
            // From 0 to 180 degrees is the lower half: the lashes lie along the lid's bottom edge.
            cv::ellipse(frame, eyeCentre, eye, 0, 0, 180, kLash, std::max(1, scaled(h, 0.006)),
                        cv::LINE_AA);
        }
    }

    // Nose: the ridge and the shadow under it.
    const cv::Point noseTip(centre.x, centre.y + scaled(h, 0.08));
    cv::line(frame, cv::Point(centre.x, eyeY + scaled(h, 0.02)), noseTip, kNose,
             std::max(1, scaled(h, 0.02)), cv::LINE_AA);
    cv::ellipse(frame, noseTip, cv::Size(scaled(h, 0.05), scaled(h, 0.02)), 0, 0, 180, kNose,
                cv::FILLED, cv::LINE_AA);

    // Mouth.
    cv::ellipse(frame, cv::Point(centre.x, centre.y + scaled(h, 0.23)),
                cv::Size(scaled(h, 0.12), scaled(h, 0.035)), 0, 0, 360, kMouth, cv::FILLED,
                cv::LINE_AA);
}

void drawFrame(cv::Mat &frame, int frameNumber, int rate)
{
    drawBackground(frame);
    // Two seconds' worth of frames. At rate 0 the cycle is 30: the eyes are open in frames 0 to 26
    // and shut in 27 to 29.
    const int cycle = 2 * (rate > 0 ? rate : 15);
    const bool eyesOpen = frameNumber % cycle < cycle - 3;
    // A slow drift of a few pixels, as a head never holds still.
    const double phase = frameNumber * 0.3;
    // At most 3 pixels sideways and 2 up or down, whatever the frame's size; frame 0 gives (0, 2).
    // The two axes run at different speeds, so the path is not one plain loop.
    const cv::Point drift(int(std::lround(3 * std::sin(phase))),
                          int(std::lround(2 * std::cos(phase * 0.7))));
    // The centre lies a little below the frame's middle, as the hair rises above the oval: in a
    // 320 x 240 frame it is (160, 130) before the drift.
    drawFace(frame, cv::Point(frame.cols / 2, frame.rows / 2 + frame.rows / 24) + drift,
             defaultFaceHeight(frame.rows), eyesOpen);
}

} // namespace SyntheticFace
