#pragma once

#include <QString>

// The employee id the workbench's role list is asked for.
class WorkbenchEmployeeId
{
public:
    // The employee number when there is one; else the user id with every
    // occurrence of the company code taken out (case-sensitive).
    static QString of(const QString &employeeNumber, const QString &userId,
                      const QString &companyCode);
};
