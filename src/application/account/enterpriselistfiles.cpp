/*
 * Turns the province and trade XML files into plain Qt containers for the registration form. Both
 * readers load the whole file into a DOM through one helper, which logs the failure, and then walk
 * the direct children of the document element. On failure they return false with the output list
 * untouched; on success they append to whatever the list already holds.
 */
#include "enterpriselistfiles.h"

#include "log/clogmanger.h"

#include <QDomDocument>
#include <QFile>

namespace {

bool readListDocument(const QString &path, QDomDocument *document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        IMLOG_WARN << "EnterpriseListFiles: cannot open " << path;
        return false;
    }
    QString error;
    int line = 0;
    if (!document->setContent(&file, &error, &line)) {
        IMLOG_WARN << "EnterpriseListFiles: " << path << " line " << line << ": " << error;
        return false;
    }
    return true;
}

QString nameOf(const QDomElement &element)
{
    // A missing attribute reads as an empty string, so readTrades drops an unnamed entry while
    // readProvinces keeps it.
    return element.attribute(QStringLiteral("Name"));
}

} // namespace

QString EnterpriseListFiles::provinceFilePath()
{
    // The path is relative, so it resolves against the process's working directory.
    return QStringLiteral("Resources/BaseConfig/ProvinceWeath.xml");
}

QString EnterpriseListFiles::tradeFilePath()
{
    return QStringLiteral("Resources/BaseConfig/Trades.xml");
}

bool EnterpriseListFiles::readProvinces(const QString &path, QList<Province> *provinces)
{
    QDomDocument document;
    if (!readListDocument(path, &document))
        return false;
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        Province province;
        province.name = nameOf(element);
        for (QDomElement city = element.firstChildElement(); !city.isNull();
             city = city.nextSiblingElement())
            province.cities.append(nameOf(city));
        provinces->append(province);
    }
    return true;
}

bool EnterpriseListFiles::readTrades(const QString &path, QStringList *trades)
{
    QDomDocument document;
    if (!readListDocument(path, &document))
        return false;
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        const QString name = nameOf(element);
        if (!name.isEmpty())
            trades->append(name);
    }
    return true;
}
