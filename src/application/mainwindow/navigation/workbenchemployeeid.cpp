/*
 * Picks the number or the stripped user id: with company code "ab", the user id "ab12ab" gives
 * "12".
 */
#include "workbenchemployeeid.h"

QString WorkbenchEmployeeId::of(const QString &employeeNumber, const QString &userId,
                                const QString &companyCode)
{
    if (!employeeNumber.isEmpty())
        return employeeNumber;
    QString id = userId;
    if (!companyCode.isEmpty())
        id.remove(companyCode, Qt::CaseSensitive);
    return id;
}
