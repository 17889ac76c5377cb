#pragma once

#include <QMetaType>
#include <QString>

// The result of one upload or download of the file-transfer client. Besides
// `status`, the first text (the result) and the last (the requested object's
// id), the members are the transfer client's own.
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

    QString result;
    QString responseText1;
    QString responseText2;
    QString responseText3;
    QString responseText4;
    QString responseText5;
    QString responseText6;
    QString responseText7;
    int status = 0;
    QString responseText8;
    QString responseText9;
    QString responseText10;
    QString responseText11;
    int responseValue1 = 0;
    QString responseText12;
    QString responseText13;
    int responseValue2 = 0;
    bool responseFlag1 = false;
    QString responseText14;
    QString responseText15;
    QString responseText16;
    QString responseText17;
    QString responseText18;
    QString responseText19;
    QString responseText20;
    QString responseText21;
    QString responseText22;
    QString responseText23;
    QString responseText24;
    QString responseText25;
    QString responseText26;
    QString responseText27;
    QString responseText28;
    QString requestObjectId;
};

Q_DECLARE_METATYPE(HttpResponseData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int httpresponsedataMetaTypeIds[] = {
    qRegisterMetaType<HttpResponseData>("HttpResponseData"),
};
