#pragma once

#include "httptestkit.h"
#include "logprobe.h"
#include "monitorwatch.h"

// The rig a service client's tests run on: the service stand-in as the
// program's proxy, the monitor's uploads and the program log. Started once
// per test program; every case begins with the service, the monitor, the
// passport holder and the log cleared.
class ClientTestBench
{
public:
    ClientTestBench();

    // Starts the service and the log, in environment 2 (the rows of the data
    // functions name its URLs before any case runs).
    bool start(QString *error);
    // A case begins: environment 2, the passport holder cleared (and given
    // `authId` unless empty), no scripted replies, the monitor idle, the
    // service's request log empty and the program log marked.
    void beginCase(const QString &authId = QString());
    // A case ends: replies held at the gate go out; true once the monitor has
    // nothing left to upload.
    bool endCase();

    HttpTestKit::Environment &environment() { return m_environment; }
    MonitorWatch &monitor() { return m_monitor; }
    LogProbe &log() { return m_log; }

private:
    HttpTestKit::Environment m_environment;
    MonitorWatch m_monitor;
    LogProbe m_log;
};
