/*
 * Makes a WAV file byte by byte and an MP4 by running ffmpeg on its generated test picture.
 */
#include "testmedia.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace TestMedia {

bool writeWav(const QString &path, int milliseconds)
{
    const quint32 rate = 8000;
    // 1000 ms gives 8000 samples. The product is 32 bits wide, which holds for lengths up to
    // 536870 ms.
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // WAV numbers are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The size counts what follows this field: 36 bytes of header and two per sample, so one
    // second gives 16036.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // Format block of 16 bytes: PCM, one channel, 8000 samples and 16000 bytes a second, 2 bytes a
    // sample, 16 bits.
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    return out.status() == QDataStream::Ok;
}

bool makeMp4(const QString &path, QString *error, const QSize &size)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *error = QStringLiteral("no ffmpeg on the path");
        return false;
    }
    QProcess process;
    // Merged channels let the readAll() below pick up what ffmpeg prints to standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg,
                  { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                    QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc=size=%1x%2:rate=10:duration=1").arg(size.width()).arg(size.height()),
                    QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("yuv420p"), path });
    if (!process.waitForStarted()) {
        *error = QStringLiteral("ffmpeg did not start: ") + process.errorString();
        return false;
    }
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return QFile::exists(path);
}

} // namespace TestMedia
