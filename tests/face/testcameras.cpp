/*
 * Installs test cameras through the factory of CameraBackend. What the factory makes is wrapped in
 * a watcher, which forwards calls to the inner camera and notes opens, closes and reads in a
 * Record shared with the test. The inner camera is either a synthetic one built from a text or a
 * list of frames played in a loop. A factory stays in place until it is replaced or cleared, so a
 * test that installs one needs remove() afterwards.
 */
#include "testcameras.h"

#include "camera/syntheticcamerabackend.h"

namespace TestCameras {

namespace {

// Counts what passes to the watched back end.
class WatchedBackend : public CameraBackend
{
public:
    WatchedBackend(std::unique_ptr<CameraBackend> inner, std::shared_ptr<Record> record)
        : m_inner(std::move(inner))
        , m_record(std::move(record))
    { }

    QList<QByteArray> deviceNames() override { return m_inner->deviceNames(); }
    bool open(int index, int width, int height) override
    {
        const bool opened = m_inner->open(index, width, height);
        if (opened && m_record) {
            ++m_record->opens;
            m_record->open = true;
            m_record->openedIndexes.append(index);
        }
        m_open = opened;
        return opened;
    }
    void close() override
    {
        // A close without a successful open before it still reaches the inner camera but is not
        // counted.
        if (m_open && m_record) {
            ++m_record->closes;
            m_record->open = false;
        }
        m_open = false;
        m_inner->close();
    }
    cv::Size frameSize() const override { return m_inner->frameSize(); }
    bool read(cv::Mat &frame, int waitMs) override
    {
        // Counted before the outcome is known, so reads that give no frame count as well.
        if (m_record)
            ++m_record->reads;
        return m_inner->read(frame, waitMs);
    }

private:
    std::unique_ptr<CameraBackend> m_inner;
    std::shared_ptr<Record> m_record;
    bool m_open = false;
};

class FrameListBackend : public CameraBackend
{
public:
    explicit FrameListBackend(const QList<cv::Mat> &frames)
        : m_frames(frames)
    { }

    QList<QByteArray> deviceNames() override { return { QByteArray("Memory camera") }; }
    bool open(int index, int, int) override
    {
        // Refusing to open without frames keeps first() and the modulo in read() away from an
        // empty list.
        m_open = index == 0 && !m_frames.isEmpty();
        return m_open;
    }
    void close() override { m_open = false; }
    cv::Size frameSize() const override { return m_open ? m_frames.first().size() : cv::Size(); }
    bool read(cv::Mat &frame, int) override
    {
        if (!m_open)
            return false;
        // Three frames come as 0, 1, 2, 0 and so on, and the position survives a close. The clone
        // keeps a caller's drawing out of the stored frames.
        frame = m_frames.at(m_next++ % m_frames.size()).clone();
        return true;
    }

private:
    QList<cv::Mat> m_frames;
    bool m_open = false;
    int m_next = 0;
};

} // namespace

void install(const QString &spec, std::shared_ptr<Record> record)
{
    CameraBackend::setFactory([spec, record] {
        std::unique_ptr<CameraBackend> inner = CameraBackend::fromSpec(spec);
        // A text naming no camera gives none.
        if (!inner)
            inner = CameraBackend::fromSpec(QStringLiteral("synthetic:"));
        return std::make_unique<WatchedBackend>(std::move(inner), record);
    });
}

void installFrames(const QList<cv::Mat> &frames, std::shared_ptr<Record> record)
{
    CameraBackend::setFactory([frames, record] {
        return std::make_unique<WatchedBackend>(std::make_unique<FrameListBackend>(frames), record);
    });
}

void remove()
{
    CameraBackend::setFactory({});
}

} // namespace TestCameras
