#pragma once

#include <QString>

// Body of a "webMessage" favourite: a saved link.
struct FavoriteWebData
{
    QString t; // title
    QString img;
    QString hlk; // link
    QString creater;
    QString employeeCode;
    QString nickName;
    QString photoName;
};
