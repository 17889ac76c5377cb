/*
 * Loads, creates and saves small XML documents and counts their entries. A caller typically gets a
 * root from loadOrCreate, changes the document it belongs to, and passes that document to write;
 * nothing reaches the disk before then.
 */
#include "monitor/xmlrecordfile.h"

#include "core/wholefilecommit.h"
#include "xml/xmldomreader.h"

#include <QDomDocument>
#include <QFile>

namespace XmlRecordFile {

bool read(const QString &path, QDomDocument *document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return XmlDomReader::setContent(document, &file, path, true);
}

bool write(const QString &path, const QDomDocument &document, LineEnds lineEnds)
{
    // Written beside the file and renamed over it: a crash or a full disk
    // mid-write leaves the records of the last complete write.
    QByteArray bytes = document.toByteArray(4);
    // toByteArray ends its lines with "\n" alone, so each one becomes "\r\n" exactly once.
    if (lineEnds == LineEnds::CrLf)
        bytes.replace("\n", "\r\n");
    return writeWholeFile(path, bytes);
}

QDomElement loadOrCreate(const QString &path, const QString &rootName, QDomDocument *document)
{
    *document = QDomDocument();
    if (QFile::exists(path)) {
        QFile file(path);
        // Opened for writing too, though only read here, so a file that could not be updated is
        // refused at once.
        if (!file.open(QIODevice::ReadWrite))
            return QDomElement();
        if (XmlDomReader::setContent(document, &file, path, true)
            && !document->documentElement().isNull())
            return document->documentElement();
    }
    *document = QDomDocument();
    QDomElement root = document->createElement(rootName);
    document->appendChild(root);
    return root;
}

int countChildren(const QDomElement &root, const QString &name)
{
    int count = 0;
    // Only direct children count; deeper elements of the same name do not.
    for (QDomElement e = root.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name))
        ++count;
    return count;
}

} // namespace XmlRecordFile
