#pragma once

#include <QMetaType>
#include <QString>

namespace Json {
class Value;
}

// One person named in a group system notice.
struct GroupNoticeMember
{
    // Fills the member from one element of a notice's person array; false,
    // with nothing changed, when the element cannot be read. `s` has its own
    // rule: an integer as it is, a flag as 1 or 0, anything else 0.
    bool fromJson(const Json::Value &item);

    QString id;
    QString n;
    QString p;
    QString reservedText1;
    int s = 0;
    int reservedNumber = 0;
    QString reservedText2;
};

Q_DECLARE_METATYPE(GroupNoticeMember)
