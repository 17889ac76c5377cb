#pragma once

#include <QString>

// Where a colleague-circle status was posted.
struct DynamicLocationData
{
    double lat = 0;
    double lng = 0;
    QString address; // province, city and district run together
};
