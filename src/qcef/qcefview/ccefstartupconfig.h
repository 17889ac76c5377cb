#pragma once

#include <QByteArray>
#include <QString>

// What every start of the engine in this process uses, computed once: the
// sub-process program beside TovaneIM, the user agent and the language.
struct CCefStartupConfig
{
    QString subprocessPath; // <application directory>/TovaneIMWeb
    QString userAgent; // "TovaneIM (Windows; en-us)"
    QString locale; // "zh-CN", sent as Accept-Language

    // The configuration for a program in that directory.
    static CCefStartupConfig compute(const QString &applicationDirectory);
    // The process's configuration, computed from the application directory at
    // the first call.
    static const CCefStartupConfig &instance();

    // The sub-process path as the engine reads it from QTWEBENGINEPROCESS_PATH.
    QByteArray subprocessPathVariable() const;
};
