#pragma once

class QByteArray;
class QSaveFile;
class QString;

// Puts a save file in its place only when every byte written to it reached the
// disk. QSaveFile::commit alone writes out what is still buffered and renames
// the file even when that last write was short (a disk that filled, a
// file-size limit): a cut-short file would replace a whole one. Here a short
// last write discards the new file and the old one stays. False then, and
// when the file had failed before. A write() that took fewer bytes than it
// was given is the caller's to see, from what write() returned.
bool commitWholeFile(QSaveFile &file);

// Replaces the file at `path` with `bytes` through a save file, only when every
// byte reached the disk: a short write anywhere (a direct one of a large block
// too, which QSaveFile takes for no error) leaves the old file as it was.
bool writeWholeFile(const QString &path, const QByteArray &bytes);
