/*
 * Serves byte ranges of a picture from a window that is reloaded when a request falls outside it.
 * Offsets count from the device's position at construction. Callers must check usable() first, as
 * the other methods use the device untested.
 */
#include "core/picturebytes.h"

#include <QIODevice>

namespace {

constexpr qint64 kMaxPeekedBytes = 64 * 1024;
constexpr qint64 kFirstWindowBytes = 4 * 1024;
constexpr qint64 kWindowBytes = 64 * 1024;

} // namespace

PictureBytes::PictureBytes(QIODevice *device)
    : m_device(device)
    , m_start(device ? device->pos() : 0)
{
    // The first bytes are peeked, which leaves them in the device's buffer
    // for the decoder; only a walk past them seeks.
    if (usable())
        m_window = m_device->peek(isSequential() ? kMaxPeekedBytes : kFirstWindowBytes);
}

PictureBytes::~PictureBytes()
{
    if (m_moved)
        m_device->seek(m_start);
}

bool PictureBytes::usable() const
{
    return m_device && m_device->isOpen() && m_device->isReadable();
}

bool PictureBytes::isSequential() const
{
    return m_device->isSequential();
}

qint64 PictureBytes::size() const
{
    return isSequential() ? -1 : m_device->size() - m_start;
}

const uchar *PictureBytes::at(qint64 offset, qint64 count)
{
    if (offset < 0 || count < 0)
        return nullptr;
    const qint64 windowEnd = m_windowStart + m_window.size();
    // With the first window holding bytes 0 to 4095, a request for 10 bytes at 4090 reloads from
    // 4090, so the range is contiguous.
    if (offset < m_windowStart || offset + count > windowEnd) {
        if (isSequential() || !load(offset, count))
            return nullptr;
    }
    return reinterpret_cast<const uchar *>(m_window.constData()) + (offset - m_windowStart);
}

const uchar *PictureBytes::run(qint64 offset, qint64 *length)
{
    const uchar *first = at(offset, 1);
    // The length is written only on success; offset 4000 in a window of 4096 bytes gives 96.
    if (first)
        *length = m_windowStart + m_window.size() - offset;
    return first;
}

bool PictureBytes::load(qint64 offset, qint64 count)
{
    // Set before seeking, so the destructor restores the position even after a failed load.
    m_moved = true;
    if (!m_device->seek(m_start + offset))
        return false;
    // A short read near the end still becomes the window and can serve smaller requests.
    m_window = m_device->read(qMax(count, kWindowBytes));
    m_windowStart = offset;
    return m_window.size() >= count;
}
