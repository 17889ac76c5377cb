#pragma once

#include <QString>

class QMutex;

// One process-wide lock per group or list file, keyed by the file's absolute
// path, so that worker jobs on one file run one after another while jobs on
// different files run side by side. The locks live as long as the process.
namespace GroupFileLocks {

QMutex *lockFor(const QString &path);

} // namespace GroupFileLocks
