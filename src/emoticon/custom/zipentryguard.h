#pragma once

#include <QString>

struct QuaZipFileInfo64;

// What an emoticon pack's entry must be before its bytes are read: nothing
// the archive declares is trusted. The stored file's name never comes from
// the entry (it is the picture's MD5), but an entry that could only come from
// a crafted archive is refused outright.
namespace ZipEntryGuard {

// Most bytes kept of one picture entry: one more than a picture may have, so
// that an oversized entry is recognised without reading it whole.
constexpr qint64 kMaxPictureBytes = 10485760;
constexpr qint64 kReadLimit = kMaxPictureBytes + 1;
// Entries walked in one pack at most.
constexpr int kMaxEntries = 50000;

// The reason the entry is refused, or an empty text: an absolute name
// ("/x", "\x", "C:x"), a ".." component, a NUL, a symbolic link, or more than
// 1 MiB declared at over 1000 times its compressed size.
QString refusalReason(const QuaZipFileInfo64 &info);

} // namespace ZipEntryGuard
