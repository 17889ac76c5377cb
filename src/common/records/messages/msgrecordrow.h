#pragma once

#include <QMetaType>
#include <QString>

// The newest row of a conversation as the last-message readers return it; a
// reader that finds no row returns a default one.
struct MsgRecordRow
{
    MsgRecordRow() = default;
    MsgRecordRow(const MsgRecordRow &other) = default;
    // Moves the texts and copies the two integers and the flag.
    MsgRecordRow(MsgRecordRow &&other) noexcept = default;
    MsgRecordRow &operator=(const MsgRecordRow &other) = default;
    MsgRecordRow &operator=(MsgRecordRow &&other) noexcept = default;
    ~MsgRecordRow() = default;

    QString id;
    QString jid;
    QString unique_jid;
    QString sender;
    QString time;
    QString content;
    QString true_content;
    QString message_flag;
    QString title_color;
    int message_type = 0;
    QString extension1;
    QString extension2;
    QString extension3;
    QString videoRotate;
    QString messageid;
    QString receivetime;
    int readed = 0;
    QString senderJid;
    QString ztime;
    QString msgStatus;
    QString burnFlag;
    QString atlist;
    QString sequenceId;
    bool bIsSecurity = false;
};

Q_DECLARE_METATYPE(MsgRecordRow)
