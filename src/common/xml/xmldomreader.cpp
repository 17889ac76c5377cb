#include "xml/xmldomreader.h"

#include "log/clogmanger.h"

#include <QDomDocument>
#include <QIODevice>
#include <QXmlStreamReader>

namespace {

// Whether the reader's document is well-formed and no deeper than the limit;
// a deeper one is logged once.
bool isShallowXml(QXmlStreamReader &reader, bool namespaceProcessing, const QString &what)
{
    reader.setNamespaceProcessing(namespaceProcessing);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > XmlDomReader::kMaxDepth) {
                IMLOG_WARN << "XmlDomReader: " << what << " refused: elements nest deeper than "
                           << XmlDomReader::kMaxDepth << " levels";
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // Not well-formed: the DOM parser would refuse it as well, and how deep
    // it goes past the error is unknown.
    return !reader.hasError();
}

} // namespace

bool XmlDomReader::setContent(QDomDocument *document, const QByteArray &xml, const QString &what,
                              bool namespaceProcessing)
{
    *document = QDomDocument();
    QXmlStreamReader reader(xml);
    return isShallowXml(reader, namespaceProcessing, what)
        && document->setContent(xml, namespaceProcessing);
}

bool XmlDomReader::setContent(QDomDocument *document, const QString &xml, const QString &what,
                              bool namespaceProcessing)
{
    *document = QDomDocument();
    QXmlStreamReader reader(xml);
    return isShallowXml(reader, namespaceProcessing, what)
        && document->setContent(xml, namespaceProcessing);
}

bool XmlDomReader::setContent(QDomDocument *document, QIODevice *device, const QString &what,
                              bool namespaceProcessing)
{
    return setContent(document, device->readAll(), what, namespaceProcessing);
}
