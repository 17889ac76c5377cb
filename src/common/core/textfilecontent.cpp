/*
 * Reads a whole file into memory during construction, turning line ends into "\n"; the file is
 * closed again before the constructor returns.
 */
#include "core/textfilecontent.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

TextFileContent::TextFileContent(const QString &path)
{
    QFile file(QFile::exists(path)
                   ? path
                   : QCoreApplication::applicationDirPath() + QLatin1Char('/') + path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    m_text = stream.readAll();
}
