#pragma once

#include <QString>
#include <QStringList>

// What the machine-identity helpers need to know of one network interface,
// in the platform's order of interfaces.
struct NetworkInterfaceInfo
{
    QString name;
    QString hardwareAddress;
    bool valid = false;
    bool up = false;
    bool running = false;
    bool canBroadcast = false;
    bool canMulticast = false;
    bool loopback = false;
    QStringList ipv4Addresses; // in the interface's order
};
