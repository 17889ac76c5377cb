#pragma once

#include "records/contacts/searchuserdata.h"

#include <QList>
#include <QMetaType>

// The users one contact search found, in reply order.
struct SearchResponseData
{
    int userCount = 0; // entries of userList
    QList<SearchUserData> userList;
};

Q_DECLARE_METATYPE(SearchResponseData)

[[maybe_unused]] static const int searchresponsedataMetaTypeIds[] = {
    qRegisterMetaType<SearchResponseData>("SearchResponseData"),
};
