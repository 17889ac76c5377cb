#pragma once

#include <QMap>
#include <QString>

// One face or login diagnostic record for FaceDetectLogger, filled by the
// caller and passed by value. type, systemCode and spareText are never sent.
struct FaceLogInfo
{
    FaceLogInfo();
    FaceLogInfo(const QString &userId, int node, int errorCode, int timeCost, int submitType,
                const QString &result);

    // The text of a face service or client error code; "未知错误" for a code
    // without one.
    QString errorMessage(int code) const;

    int type = 1;
    QString userId;
    QString clientType;
    QString systemCode;
    int errorCode = 0;
    QString spareText;
    int node = 0;
    int timeCost = 0;
    QString engineType;
    QString clientVersion;
    QString itpName;
    QString mac;
    int submitType = 0;
    QString result;
    QMap<int, QString> errorMessages;
};
