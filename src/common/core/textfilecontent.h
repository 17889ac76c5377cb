#pragma once

#include <QString>

// A UTF-8 text file read once, for page templates kept for the whole run.
// A path that does not exist from the working directory is looked up under
// the program's directory; an unreadable file gives an empty text.
class TextFileContent
{
public:
    explicit TextFileContent(const QString &path);

    QString text() const { return m_text; }

private:
    QString m_text;
};
