#pragma once

#include <QMetaType>
#include <QString>

// The result of one upload or download of the file-transfer client
// (CHttpFunNew): a success when `errorMsg` is empty. The caller's context
// (`transferId`, `requestKind`, `context1`, `context2`) comes back in it.
struct HttpResponseData
{
    HttpResponseData();
    HttpResponseData(const HttpResponseData &other);
    HttpResponseData &operator=(const HttpResponseData &other);
    ~HttpResponseData();

    // Fills the record from the reply to the first request of an upload to
    // the object storage and returns a copy. A text that is not a JSON object
    // sets the code to 0, the flag to false and empties the four top-level
    // texts, and *isJson (when given) to false; a "code" that is present but
    // not a JSON integer reads as -1.
    HttpResponseData parseUploadReply(const QString &reply, bool *isJson = nullptr);

    QString code;
    QString errorMsg;
    QString needUpload;
    QString uploadUrl;
    QString userId;
    QString fileId;
    QString folderId;
    QString requestId;
    int requestKind = 0;
    QString fileUrl;
    QString url;
    QString filePath;
    QString spareText;
    int spareNumber = 0;
    QString transferId;
    QString fileSize;
    int resultCode = 0;
    bool isVessa = false;
    QString storageUrl;
    QString storageRequestId;
    QString storageAccessKeyId;
    QString callbackUri;
    QString authorization;
    QString date;
    QString range;
    QString needUploadAgain;
    QString uploadIp;
    QString dataRequestId;
    QString dataAccessKeyId;
    QString dataCallbackUri;
    QString bucketName;
    QString shareFileId;
    QString context1;
    QString context2;
};

Q_DECLARE_METATYPE(HttpResponseData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int httpresponsedataMetaTypeIds[] = {
    qRegisterMetaType<HttpResponseData>("HttpResponseData"),
};
