#pragma once

#include <QMetaType>
#include <QString>

// One hit of the search for users outside the enterprise.
struct SearchOutsideFriendData
{
    // Sets photoName and derives photoPath, like a room member's picture.
    void setPhotoName(const QString &name);

    QString photoName;
    QString userId;
    QString nickName;
    QString searchText1;
    QString photoPath;
    QString companyName;
    QString searchText2;
    bool hasSendAddRequest = false;
    int authType = 0;
    QString companyCode;
    bool open = false;
};

Q_DECLARE_METATYPE(SearchOutsideFriendData)
