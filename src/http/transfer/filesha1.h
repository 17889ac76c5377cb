#pragma once

#include <QByteArray>

#include <memory>

// The SHA-1 of a file's bytes, taken piece by piece as they are written
// (OpenSSL's digest, which uses the processor's SHA instructions where there
// are any: a download pays for its check with a fraction of its time).
class FileSha1
{
public:
    FileSha1();
    ~FileSha1();
    FileSha1(const FileSha1 &) = delete;
    FileSha1 &operator=(const FileSha1 &) = delete;

    void addData(const char *data, qint64 size);
    void addData(const QByteArray &data) { addData(data.constData(), data.size()); }
    // Starts over, as for a file written anew.
    void reset();
    // The 20 bytes of the hash of what was added; the hash starts over after it.
    QByteArray result();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
