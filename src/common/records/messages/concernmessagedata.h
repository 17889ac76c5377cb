#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One message of the special-attention list or of the mentions of the user.
// The two unnamed texts hold their places; neither list fills them.
struct ConcernMessageData
{
    QString reservedText1;
    QString userId; // the sender
    QString sessionId;
    qint64 seq = 0;
    qint64 timeStamp = 0; // as the service sends it
    QString reservedText2;
    QString body;
    QString read; // decimal
    QString top; // decimal
    QString subType;
    bool burnAfterRead = false;
};

Q_DECLARE_METATYPE(ConcernMessageData)

[[maybe_unused]] static const int concernmessagedataMetaTypeIds[] = {
    qRegisterMetaType<ConcernMessageData>("ConcernMessageData"),
    qRegisterMetaType<QList<ConcernMessageData>>("QList<ConcernMessageData>"),
};
