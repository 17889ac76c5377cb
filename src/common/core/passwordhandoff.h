#pragma once

#include <QString>

// Hands a password to the next copy of the program without putting it on a
// command line: the text goes into a file readable by the user only, in a
// folder of the data location that only the user may enter, and the new copy
// reads the file and deletes it before anything else.
class PasswordHandoff
{
public:
    // The folder the files live in (created 0700 on the first write).
    static QString folder();
    // Writes the password into a new 0600 file; its absolute path, or an
    // empty text when the file could not be written.
    static QString write(const QString &password);
    // The password in `path`, and the file deleted. A path outside folder(),
    // or a missing file, gives an empty password and deletes nothing.
    static QString take(const QString &path);
};
