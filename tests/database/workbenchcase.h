#pragma once

// What the workbench cache tests share: an application record with every
// member set, and failures injected by triggers.
#include "basicinfocase.h"
#include "records/feed/dbapplicationdatanew.h"

#include <QString>

namespace WorkbenchCase {

// Every member set from `code` and `seed`; flags follow the seed's parity,
// so two neighbouring seeds cover both values.
inline DBApplicationDataNew app(const QString &code, int seed)
{
    const QString tag = code + QLatin1Char('-') + QString::number(seed);
    const bool odd = seed % 2 != 0;
    DBApplicationDataNew app;
    app.appcode = code;
    app.name = QStringLiteral("name ") + tag;
    app.description = QStringLiteral("description ") + tag;
    app.pcappurl = QStringLiteral("https://apps.test/") + tag;
    app.appicon = QStringLiteral("icon-") + tag + QStringLiteral(".png");
    app.innerbrower = odd;
    app.carriedInt = seed * 7;
    app.isbindservice = true;
    app.carriedFlag = true;
    app.carriedText1 = QStringLiteral("carried1 ") + tag;
    app.sortid = QStringLiteral("sort ") + tag;
    app.level = seed + 1;
    app.carriedText2 = QStringLiteral("carried2 ") + tag;
    app.carriedText3 = QStringLiteral("carried3 ") + tag;
    app.parentid = QStringLiteral("parent ") + tag;
    app.grouptype = seed + 2;
    app.remindversion = seed + 3;
    app.istip = odd ? 1 : 0;
    app.isdelete = 1;
    app.isshowname = 1;
    app.isimutable = 1;
    app.appmenuname = QStringLiteral("menu ") + tag;
    app.appsubject = QStringLiteral("subject ") + tag;
    app.appcontactway = QStringLiteral("contact ") + tag;
    app.inpopular = true;
    app.carriedText4 = QStringLiteral("carried4 ") + tag;
    app.carriedText5 = QStringLiteral("carried5 ") + tag;
    app.popularindex = seed + 4;
    app.orderindex = seed + 5;
    app.version = QStringLiteral("version ") + tag;
    app.remind = !odd;
    app.infolder = odd;
    app.foldername = QStringLiteral("folder ") + tag;
    app.folderindex = seed + 6;
    app.inintellect = true;
    app.forcerecommend = !odd;
    app.intellectindex = seed + 8;
    return app;
}

// Triggers that make every INSERT and UPDATE of `table` whose `column`
// becomes `value`, and every DELETE of such a row, fail.
inline QString failOn(const QString &table, const QString &column, const QString &value)
{
    const QString when = QStringLiteral(" WHEN %1.") + column + QStringLiteral(" = '") + value
        + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'injected'); END;\n");
    QString sql;
    for (const char *event : { "INSERT", "UPDATE", "DELETE" }) {
        const QString name = QStringLiteral("fail_") + table + QLatin1Char('_')
            + QString::fromLatin1(event).toLower();
        sql += QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE ")
            + QString::fromLatin1(event) + QStringLiteral(" ON ") + table
            + when.arg(qstrcmp(event, "DELETE") == 0 ? QStringLiteral("OLD")
                                                     : QStringLiteral("NEW"));
    }
    return sql;
}

// The whole file as the sqlite3 shell dumps it.
inline QString dump(const QString &path)
{
    return DBTestKit::sqlite3(path, QStringLiteral(".dump\n"));
}

} // namespace WorkbenchCase
