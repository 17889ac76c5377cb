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

    // True for an address that can tell this machine from others: loopback and
    // virtual interfaces report all zeros, the same on every machine.
    static bool isMachineAddress(const QString &address)
    {
        for (const QChar character : address) {
            if (character != QLatin1Char(':') && character != QLatin1Char('-')
                && character != QLatin1Char('0'))
                return true;
        }
        return false;
    }
};
