#pragma once

#include <QMetaType>
#include <QString>

// One order for the file-transfer client. setType() chooses the service
// address by the transfer type; the members named order... are the client's.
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
    QString orderText1;
    QString orderText2;
    QString orderText3;
    QString orderText4;
    QString orderText5;
    int orderValue1 = 0;
    QString orderText6;
    QString url;
    int orderValue2 = 0;
    QString orderText7;
    QString orderText8;
    QString orderText9;
    bool orderFlag1 = false;
    QString orderText10;
    bool orderFlag2 = false;
    int orderValue3 = 0;
    int orderValue4 = 0;
    QString orderText11;
    QString orderText12;
    QString orderText13;
    QString orderText14;
    QString orderText15;
    QString orderText16;
    QString orderText17;
    QString orderText18;
    QString orderText19;
    QString orderText20;
    QString orderText21;
    QString orderText22;
    QString orderText23;
};

Q_DECLARE_METATYPE(HttpTransferRequest)
