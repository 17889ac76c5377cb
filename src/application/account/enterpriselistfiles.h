#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The lists of the enterprise registration form, read from the program's XML
// files: each child element of the document element is one entry, named by
// its "Name" attribute; a province's child elements are its cities.
class EnterpriseListFiles
{
public:
    struct Province
    {
        QString name;
        QStringList cities;
    };

    static QString provinceFilePath();
    static QString tradeFilePath();

    // Every province in document order, empty names and repeated names too.
    // False when the file cannot be opened or is not well-formed.
    static bool readProvinces(const QString &path, QList<Province> *provinces);
    // The trades with a name, in document order. False when the file cannot
    // be opened or is not well-formed.
    static bool readTrades(const QString &path, QStringList *trades);
};
