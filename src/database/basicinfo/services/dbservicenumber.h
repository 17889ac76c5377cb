#pragma once

#include "records/services/cservicenumdata.h"
#include "records/services/dbservicedata.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The service numbers: subscribed ones ("servicenumber", always issub 1),
// locally kept ones ("localservicenumber") and the version of each user's
// list ("servicenumberversion"). Saves report their result; a write the file
// refused is logged as every such write is (DBSql).
class DBServiceNumber
{
public:
    static bool saveServiceNumber(const DBServiceData &record);
    static bool saveLocalServiceNumber(const DBServiceData &record);
    // Updates the user's row whenever it exists, else inserts one.
    static void saveServiceNumberVersion(const QString &myJid, const QString &version);
    // One batch over "servicenumber" only.
    static void deleteServiceNumbers(const QStringList &codes);

    static QList<CServiceNumData> getAllServiceNumbers();
    static QMap<QString, CServiceNumData> getServiceNumbersByCodes(const QStringList &codes);
    // From either table; `out` untouched without a row.
    static bool getServiceNumberData(const QString &code, DBServiceData &out);
    // Names or pinyin containing `keyword`, whose "%" and "_" are wildcards.
    static QVector<DBServiceData> searchServiceNumbers(const QString &keyword);
    // "-1" without a row.
    static QString getServiceNumberVersion(const QString &myJid);
};
