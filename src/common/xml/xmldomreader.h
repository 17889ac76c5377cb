#pragma once

#include <QString>

class QByteArray;
class QDomDocument;
class QIODevice;

// The one way the program reads XML into a QDomDocument. Qt's DOM parser
// recurses once per nesting level, so a deeply nested file or reply would
// overflow the stack of whichever thread reads it. Every document is first
// walked by a reader that does not recurse; one whose elements nest deeper
// than any of the program's files and replies ever need is refused with one
// WARN line naming what was read, and the DOM parser never sees it.
class XmlDomReader
{
public:
    XmlDomReader() = delete;

    // The deepest element nesting accepted (the root element is level 1).
    static constexpr int kMaxDepth = 32;

    // As QDomDocument::setContent: false, with `document` left empty, for text
    // that is not well-formed XML or nests deeper than kMaxDepth. `what` names
    // the document in the WARN line.
    static bool setContent(QDomDocument *document, const QByteArray &xml, const QString &what,
                           bool namespaceProcessing = false);
    static bool setContent(QDomDocument *document, const QString &xml, const QString &what,
                           bool namespaceProcessing = false);
    // Reads the rest of the device first.
    static bool setContent(QDomDocument *document, QIODevice *device, const QString &what,
                           bool namespaceProcessing = false);
};
