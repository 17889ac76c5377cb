#pragma once

#include <QList>
#include <QMap>
#include <QString>

class QDomDocument;

// The group file "UserDefine.xml" of a custom group, of the default group and
// of the cloud and promotion lists: reading its entries and the whole-file
// edits the emoticon worker makes. Every edit reads the whole document and
// writes it back through a save file, so a crash never leaves half a file.
// Callers that must not interleave edits of one file hold its lock
// (GroupFileLocks) around them.
class EmoticonGroupFile
{
public:
    // One child of an entry element: tag name -> text.
    using NodeMap = QMap<QString, QString>;

    enum ReadStatus { ReadOk, OpenFailed, ParseFailed };

    // Every child element of the root as a node map, in document order. The
    // root's and the entries' names are not checked; a tag that occurs twice
    // keeps its last text; other tags are kept too. A file over the size
    // limit or the entry limit, declaring a document type (in any encoding) or
    // nesting elements deeper than XmlDomReader::kMaxDepth counts as not parsed.
    static ReadStatus readEntries(const QString &path, QList<NodeMap> *entries);

    // Writers. Each returns false and leaves the file as it was when the file
    // cannot be read, parsed or written, or would hold more than kMaxEntries.
    static bool createXmlFile(const QString &path, const QString &rootName);
    static bool appendNodeList(const QString &path, const QString &elementName,
                               const QList<NodeMap> &nodes);
    static bool appendNode(const QString &path, const QString &elementName, const NodeMap &node);
    static bool prependNode(const QString &path, const QString &elementName, const NodeMap &node);
    // Only when the file exists: the first entry (resp. every entry) with a
    // child element of the tag whose text equals the value (one of the values).
    static bool removeNode(const QString &path, const QString &tag, const QString &value);
    static bool removeNodes(const QString &path, const QString &tag, const QStringList &values);
    // Only when the file exists: for each node in order, as removeNode with
    // the node's own text of the tag followed by appendNode, in one read and
    // one write of the file.
    static bool replaceNodes(const QString &path, const QString &tag, const QString &elementName,
                             const QList<NodeMap> &nodes);
    // Appends to an existing file, or makes a new one rooted at "emotions".
    static bool writeNodeList(const QString &path, const QString &elementName,
                              const QList<NodeMap> &nodes);

    // Largest group or list file read.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    // Most entries a group or list file holds: ten times the largest group or
    // cloud set the program keeps (500 pictures).
    static constexpr int kMaxEntries = 5000;

private:
    static bool load(const QString &path, QDomDocument *document);
    static bool save(const QString &path, const QDomDocument &document);
};
