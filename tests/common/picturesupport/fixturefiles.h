#pragma once

#include <QByteArray>
#include <QString>

// Small files the picture tests make and read back.
namespace FixtureFiles {

// Writes the bytes, making the missing parent folders; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
// The file's bytes, or "<missing>" when it cannot be read.
QByteArray readAll(const QString &path);
// A copy of the running test program in `dir`, so that a child case run from
// it has an application directory the test furnishes; empty on failure.
QString copyProgramTo(const QString &dir);

} // namespace FixtureFiles
