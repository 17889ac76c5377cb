#pragma once

#include "log/clogmanger.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTest>

// Reads the program's log while the test runs. A marker logged now and waited
// for shows that everything logged before it has reached the file, so the
// text between two probes is what a case logged.
class LogProbe
{
public:
    explicit LogProbe(const QString &path = QString())
        : m_path(path)
    { }
    void setPath(const QString &path) { m_path = path; }

    // Starts a case: what was logged so far is skipped.
    void mark() { m_start = synced().size(); }
    // What was logged since mark().
    QString sinceMark() { return synced().mid(m_start); }

private:
    QString synced()
    {
        static int counter = 0;
        const QString marker = QStringLiteral("log-probe-%1").arg(++counter);
        IMLOG_INFO << marker;
        QString text;
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            CLogManger::instance()->flush();
            QFile file(m_path);
            if (file.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(file.readAll());
            const int at = text.indexOf(marker);
            if (at >= 0)
                return text.left(at);
            QTest::qWait(20);
        }
        return text;
    }

    QString m_path;
    int m_start = 0;
};
