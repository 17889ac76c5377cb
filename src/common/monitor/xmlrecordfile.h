#pragma once

#include <QString>

class QDomDocument;
class QDomElement;

// The small XML files that keep records across runs (failed monitor uploads,
// clicks waiting for upload): UTF-8, four blanks of indentation, "\n" or
// "\r\n" line ends as each file's format has them (both read alike).
namespace XmlRecordFile {

enum class LineEnds { Lf, CrLf };

// False when the file cannot be opened or does not parse.
bool read(const QString &path, QDomDocument *document);
// Replaces the file's content whole, through a temporary file renamed over
// it; false, and the file as it was, when that fails. Line ends inside
// values are written as character references, so only the lines end so.
bool write(const QString &path, const QDomDocument &document,
           LineEnds lineEnds = LineEnds::Lf);
// The root element of the file's document, read when the file parses; else
// a new document (a file that does not parse is replaced when written) with an
// empty root element of that name. A null element when the file exists but
// cannot be opened for reading and writing: it is left alone.
QDomElement loadOrCreate(const QString &path, const QString &rootName, QDomDocument *document);
// The child elements of root with that name.
int countChildren(const QDomElement &root, const QString &name);

} // namespace XmlRecordFile
