#pragma once

#include <QObject>

// Settings the server hands the client, held by the application context.
// Created by start-up without a parent and never deleted. The member order is
// shared with the plug-ins.
class CServerSettings : public QObject
{
    Q_OBJECT

public:
    explicit CServerSettings(QObject *parent = nullptr);

    bool getFlagA() const { return m_flagA; }
    void setFlagA(bool flag) { m_flagA = flag; }

    // The largest file the server lets the user transfer; 0 when unknown.
    qint64 getFileTransferMaxSize() const { return m_fileTransferMaxSize; }
    void setFileTransferMaxSize(qint64 size) { m_fileTransferMaxSize = size; }

    // Used as the default group member limit by the group-size lookup.
    qint64 getSizeB() const { return m_sizeB; }
    void setSizeB(qint64 size) { m_sizeB = size; }

    bool getFlagB() const { return m_flagB; }
    void setFlagB(bool flag) { m_flagB = flag; }

private:
    bool m_flagA = true;
    qint64 m_fileTransferMaxSize = 0;
    qint64 m_sizeB = 0;
    bool m_flagB = false;
};
