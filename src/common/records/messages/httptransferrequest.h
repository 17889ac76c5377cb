#pragma once

#include <QMetaType>
#include <QString>

// One order for the file-transfer client (CHttpFunNew). setType() chooses the
// service address by the transfer type. The members named order... are read by
// no transfer client; they keep their places in the layout.
struct HttpTransferRequest
{
    HttpTransferRequest();
    HttpTransferRequest(const HttpTransferRequest &other);
    HttpTransferRequest &operator=(const HttpTransferRequest &other);
    ~HttpTransferRequest();

    // Stores the type and sets `url`: uploads (1, 2, 3, 9, 13), downloads
    // (4, 5, 6, 14) and cloud-file downloads (10); other types keep the url.
    void setType(const int &type);

    int type = 0;
    QString localPath;
    QString fileName;
    QString fileSha1;
    QString orderText4;
    QString fileSize;
    int orderValue1 = 0;
    QString transferId;
    QString url;
    int requestKind = 0;
    QString sender;
    QString receiver;
    QString objectId;
    bool isThumbnail = false;
    QString orderText10;
    bool resume = false;
    // Bytes already in the ".tmp" of a download being continued; one 64-bit
    // member where two ints stood, so an offset past 2 GiB fits.
    qint64 resumeOffset = 0;
    QString orderText11;
    QString folderId;
    QString orderText13;
    QString orderText14;
    QString cloudUserId;
    QString orderText16;
    QString orderText17;
    QString userId;
    QString sessionId;
    QString sequence;
    QString context1;
    QString orderText22;
    QString context2;
};

Q_DECLARE_METATYPE(HttpTransferRequest)
