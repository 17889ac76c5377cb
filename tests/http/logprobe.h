#pragma once

#include <QString>
#include <QStringList>

// Reads the program's log while a test runs. A marker logged now and waited
// for shows that everything logged before it has reached the file, so what
// stands between two markers is what a case logged.
class LogProbe
{
public:
    explicit LogProbe(const QString &path = QString())
        : m_path(path)
    { }
    void setPath(const QString &path) { m_path = path; }

    // Starts a case: what was logged so far is skipped.
    void mark();
    // What was logged since mark(), as text and as lines.
    QString sinceMark();
    QStringList linesSinceMark();
    // The lines since mark() that contain `text`.
    int count(const QString &text);

private:
    // Logs a marker and waits until the file holds it; returns the file's
    // size up to the marker's line.
    qint64 waitForMarker();

    QString m_path;
    qint64 m_offset = 0;
};
