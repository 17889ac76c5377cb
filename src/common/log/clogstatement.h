#pragma once

#include "log/logtext.h"

#include <QString>

// One log statement with a buffer of its own: the pieces streamed into it
// become one entry, handed to CLogManger::write when the statement ends, so
// statements on several threads never mix. A lone "\n" piece ends an entry
// early, as on the shared stream; the next pieces start another entry with the
// same level and location. Written through the IMLOG_* macros.
class CLogStatement
{
public:
    CLogStatement(int level, const QString &location);
    ~CLogStatement();

    CLogStatement(const CLogStatement &) = delete;
    CLogStatement &operator=(const CLogStatement &) = delete;

    CLogStatement &operator<<(const char *text);
    template<typename T> CLogStatement &operator<<(const T &piece)
    {
        LogText::append(m_message, piece);
        m_pending = true;
        return *this;
    }

    // The location text of a statement: the source path relative to the
    // source root with backslashes between directories, ":" and the line.
    static QString locationText(const char *file, int line);

private:
    void submit();

    const int m_level;
    const QString m_location;
    QString m_message;
    bool m_pending = true;
};
