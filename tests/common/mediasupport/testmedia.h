#pragma once

#include <QSize>
#include <QString>

// Small media for the player tests, made in a test's case folder.
namespace TestMedia {

// The player program starts slowly on a loaded machine; waits end on their condition.
const int kPlayerWaitMs = 20000;

// A mono 8 kHz 16-bit WAV of a 440 Hz tone.
bool writeWav(const QString &path, int milliseconds);
// A one-second H.264 MP4 without sound of that picture size, made by ffmpeg
// (found on the path, started by absolute path); *error says why when it fails.
bool makeMp4(const QString &path, QString *error, const QSize &size = QSize(320, 240));

} // namespace TestMedia
