#pragma once

#include <QString>

// One workbench role (desk). The plug-ins read the context's role list through
// their own copy of this layout, so the four texts keep this order.
class WorkBenchRoleData
{
public:
    QString id;
    QString deskName;
    QString url;
    QString butUrl;
};
