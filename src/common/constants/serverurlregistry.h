#pragma once

class QSettings;

// Holder of "allurl.ini" in the application directory. One shared instance
// exists per process, made on first use by openAllUrlIni() and never
// destroyed; the holder reads no key itself.
class ServerUrlRegistry
{
public:
    ServerUrlRegistry();
    ~ServerUrlRegistry();

    ServerUrlRegistry(const ServerUrlRegistry &) = delete;
    ServerUrlRegistry &operator=(const ServerUrlRegistry &) = delete;

    QSettings *settings = nullptr; // owned; INI format, no parent
};

// The shared holder; the same pointer on every call. Not locked: the program
// makes its first call from one thread.
ServerUrlRegistry *openAllUrlIni();
