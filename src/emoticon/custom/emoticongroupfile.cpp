#include "custom/emoticongroupfile.h"

#include "core/wholefilecommit.h"
#include "xml/xmldomreader.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

constexpr int kGroupFileIndent = 4;

QDomDocument newGroupDocument(const QString &rootName)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    document.appendChild(document.createElement(rootName));
    return document;
}

// The children come out in key order, as the node map iterates.
QDomElement buildEntryElement(QDomDocument &document, const QString &elementName,
                         const EmoticonGroupFile::NodeMap &node)
{
    QDomElement element = document.createElement(elementName);
    for (auto it = node.constBegin(); it != node.constEnd(); ++it) {
        QDomElement child = document.createElement(it.key());
        child.appendChild(document.createTextNode(it.value()));
        element.appendChild(child);
    }
    return element;
}

bool entryHasChildText(const QDomElement &entry, const QString &tag, const QString &value)
{
    for (QDomElement child = entry.firstChildElement(tag); !child.isNull();
         child = child.nextSiblingElement(tag)) {
        if (child.text() == value)
            return true;
    }
    return false;
}

bool ensureGroupFileFolder(const QString &path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

// Whether the text stays within what a group file may hold: no document type,
// in whatever encoding it is written (the reader decodes before it looks, so a
// UTF-16 file is no way round), and no more entries than the bound. Text that
// is not well-formed passes here; the parser refuses it.
bool withinGroupFileBounds(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    int entries = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return false;
        case QXmlStreamReader::StartElement:
            if (++depth == 2 && ++entries > EmoticonGroupFile::kMaxEntries)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

int entryCount(const QDomDocument &document)
{
    int count = 0;
    for (QDomElement entry = document.documentElement().firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement())
        ++count;
    return count;
}

} // namespace

bool EmoticonGroupFile::load(const QString &path, QDomDocument *document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    if (file.size() > kMaxFileBytes)
        return false;
    const QByteArray bytes = file.readAll();
    // The program never writes a document type; its entity declarations would
    // only let a file expand without bound. Past the entry bound a file would
    // take its reader seconds at every start.
    if (!withinGroupFileBounds(bytes))
        return false;
    // The file is read at every start: one nested too deep for the parser's
    // stack would crash the client each time.
    return XmlDomReader::setContent(document, bytes, path, true);
}

bool EmoticonGroupFile::save(const QString &path, const QDomDocument &document)
{
    // A file the reader would refuse is never written: the group would be lost.
    if (entryCount(document) > kMaxEntries)
        return false;
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    stream.setCodec("UTF-8");
    document.save(stream, kGroupFileIndent, QDomNode::EncodingFromTextStream);
    stream.flush();
    return stream.status() == QTextStream::Ok && writeWholeFile(path, bytes);
}

EmoticonGroupFile::ReadStatus EmoticonGroupFile::readEntries(const QString &path,
                                                             QList<NodeMap> *entries)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly | QIODevice::Text))
        return OpenFailed;
    probe.close();
    QDomDocument document;
    if (!load(path, &document))
        return ParseFailed;
    const QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        NodeMap entry;
        for (QDomElement child = node.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            entry.insert(child.tagName(), child.text());
        entries->append(entry);
    }
    return ReadOk;
}

bool EmoticonGroupFile::createXmlFile(const QString &path, const QString &rootName)
{
    if (!ensureGroupFileFolder(path))
        return false;
    return save(path, newGroupDocument(rootName));
}

bool EmoticonGroupFile::appendNodeList(const QString &path, const QString &elementName,
                                       const QList<NodeMap> &nodes)
{
    QDomDocument document;
    if (!load(path, &document))
        return false;
    QDomElement root = document.documentElement();
    for (const NodeMap &node : nodes)
        root.appendChild(buildEntryElement(document, elementName, node));
    return save(path, document);
}

bool EmoticonGroupFile::appendNode(const QString &path, const QString &elementName,
                                   const NodeMap &node)
{
    return appendNodeList(path, elementName, { node });
}

bool EmoticonGroupFile::prependNode(const QString &path, const QString &elementName,
                                    const NodeMap &node)
{
    QDomDocument document;
    if (!load(path, &document))
        return false;
    QDomElement root = document.documentElement();
    const QDomElement element = buildEntryElement(document, elementName, node);
    if (root.hasChildNodes())
        root.insertBefore(element, root.firstChild());
    else
        root.appendChild(element);
    return save(path, document);
}

bool EmoticonGroupFile::removeNode(const QString &path, const QString &tag, const QString &value)
{
    if (!QFileInfo::exists(path))
        return false;
    QDomDocument document;
    if (!load(path, &document))
        return false;
    QDomElement root = document.documentElement();
    for (QDomElement entry = root.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        if (entryHasChildText(entry, tag, value)) {
            root.removeChild(entry);
            break;
        }
    }
    return save(path, document);
}

bool EmoticonGroupFile::removeNodes(const QString &path, const QString &tag,
                                    const QStringList &values)
{
    if (!QFileInfo::exists(path))
        return false;
    QDomDocument document;
    if (!load(path, &document))
        return false;
    // One look-up per entry, not one pass over the values.
    const QSet<QString> wanted(values.cbegin(), values.cend());
    QDomElement root = document.documentElement();
    QDomElement entry = root.firstChildElement();
    while (!entry.isNull()) {
        const QDomElement next = entry.nextSiblingElement();
        for (QDomElement child = entry.firstChildElement(tag); !child.isNull();
             child = child.nextSiblingElement(tag)) {
            if (wanted.contains(child.text())) {
                root.removeChild(entry);
                break;
            }
        }
        entry = next;
    }
    return save(path, document);
}

bool EmoticonGroupFile::replaceNodes(const QString &path, const QString &tag,
                                     const QString &elementName, const QList<NodeMap> &nodes)
{
    if (!QFileInfo::exists(path))
        return false;
    QDomDocument document;
    if (!load(path, &document))
        return false;
    QDomElement root = document.documentElement();
    // The entries by the text of their tag children, in document order, so
    // that one read serves every node instead of one per node.
    QHash<QString, QList<QDomElement>> byValue;
    for (QDomElement entry = root.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        for (QDomElement child = entry.firstChildElement(tag); !child.isNull();
             child = child.nextSiblingElement(tag))
            byValue[child.text()].append(entry);
    }
    for (const NodeMap &node : nodes) {
        QList<QDomElement> &matches = byValue[node.value(tag)];
        // An entry listed under two values may be gone already.
        while (!matches.isEmpty() && matches.first().parentNode() != root)
            matches.removeFirst();
        if (!matches.isEmpty())
            root.removeChild(matches.takeFirst());
        const QDomElement element = buildEntryElement(document, elementName, node);
        root.appendChild(element);
        if (node.contains(tag))
            matches.append(element);
    }
    return save(path, document);
}

bool EmoticonGroupFile::writeNodeList(const QString &path, const QString &elementName,
                                      const QList<NodeMap> &nodes)
{
    if (!ensureGroupFileFolder(path))
        return false;
    if (QFileInfo::exists(path))
        return appendNodeList(path, elementName, nodes);
    QDomDocument document = newGroupDocument(QStringLiteral("emotions"));
    QDomElement root = document.documentElement();
    for (const NodeMap &node : nodes)
        root.appendChild(buildEntryElement(document, elementName, node));
    return save(path, document);
}
