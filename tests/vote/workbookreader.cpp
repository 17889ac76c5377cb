/*
 * Unpacks a workbook entirely in the constructor: first the sheet names, then the shared string
 * table, then each worksheet, whose cells may point into that table. The accessors only look up
 * what was stored. A failure sets the error text and returns early with the valid flag still
 * false, but what was read up to then stays, so callers should ask isValid first.
 */
#include "workbookreader.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

bool readEntry(QuaZip &zip, const QString &name, QByteArray *bytes)
{
    // This moves the archive's current entry, and the QuaZipFile below opens whichever entry is
    // current. `bytes` is written only on success, so after a failure it still holds the previous
    // entry.
    if (!zip.setCurrentFile(name))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    file.close();
    return true;
}

QString unescaped(const QString &text)
{
    // One pass, and replaced text is not scanned again. In "a_x000A_b" the match covers positions
    // 1 to 7, so "a", a line feed and the rest from 8 are joined. "_x005F_x000A_" becomes the
    // literal "_x000A_", because the first match has used up the underscore the second would need.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    int from = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        result += QChar(match.captured(1).toUShort(nullptr, 16));
        from = match.capturedEnd();
    }
    return result + text.mid(from);
}

// The text of the <si> or <is> element the reader stands on: its <t> pieces joined.
QString readText(QXmlStreamReader &xml)
{
    QString text;
    // The depth counts the element the reader stands on. readElementText consumes the closing tag
    // of a <t>, so only other elements, such as the <r> runs of formatted text, raise and lower
    // it. The loop ends on the element's own closing tag, or at a parse error, which atEnd reports
    // too.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText();
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return unescaped(text);
}

int rowOf(const QString &reference)
{
    // For "AB12" the letters end at 2 and "12" gives 12. A reference without digits gives 0, which
    // never raises the row count.
    int i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    return reference.mid(i).toInt();
}

} // namespace

WorkbookReader::WorkbookReader(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        m_error = QStringLiteral("not a zip: ") + path;
        return;
    }
    QByteArray bytes;
    if (!readEntry(zip, QStringLiteral("xl/workbook.xml"), &bytes)) {
        m_error = QStringLiteral("no xl/workbook.xml");
        return;
    }
    QXmlStreamReader workbook(bytes);
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (!workbook.isStartElement())
            continue;
        // Without the attribute the first sheet, 0, stays the active one.
        if (workbook.name() == QLatin1String("workbookView")
            && workbook.attributes().hasAttribute(QStringLiteral("activeTab")))
            m_active = workbook.attributes().value(QStringLiteral("activeTab")).toInt();
        if (workbook.name() == QLatin1String("sheet")) {
            WorkbookSheet sheet;
            sheet.name = workbook.attributes().value(QStringLiteral("name")).toString();
            m_sheets.append(sheet);
        }
    }
    QStringList shared;
    // A missing table is no error: a workbook may keep all its strings inline.
    if (readEntry(zip, QStringLiteral("xl/sharedStrings.xml"), &bytes)) {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared << readText(xml);
        }
    }
    // Worksheets are matched by position: the first <sheet> listed is read from sheet1.xml, the
    // second from sheet2.xml.
    for (int index = 0; index < m_sheets.size(); ++index) {
        WorkbookSheet &sheet = m_sheets[index];
        if (!readEntry(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1), &bytes)) {
            m_error = QStringLiteral("no worksheet %1").arg(index + 1);
            return;
        }
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("col")) {
                const auto attributes = xml.attributes();
                const int first = attributes.value(QStringLiteral("min")).toInt();
                const int last = attributes.value(QStringLiteral("max")).toInt();
                // One element can describe a run of columns: min 2, max 4 and width 10 set columns
                // 2, 3 and 4 to 10. Columns not described have no entry in the map.
                for (int column = first; column <= last; ++column)
                    sheet.widths[column] = attributes.value(QStringLiteral("width")).toDouble();
            } else if (xml.name() == QLatin1String("c")) {
                const QString reference = xml.attributes().value(QStringLiteral("r")).toString();
                const QString type = xml.attributes().value(QStringLiteral("t")).toString();
                QString text;
                // Goes through the children of the cell and stops at its closing tag. Each branch
                // has to consume its child completely, otherwise the loop would lose its level; a
                // formula, for instance, is skipped.
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("is")) {
                        text = readText(xml);
                    } else if (xml.name() == QLatin1String("v")) {
                        const QString value = xml.readElementText();
                        // With type "s" the value is an index into the shared strings, and an
                        // index past the end gives an empty text. Other types keep the value as
                        // written in the file.
                        text = type == QLatin1String("s") ? shared.value(value.toInt()) : value;
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                sheet.cells.insert(reference, text);
                // A cell without a value still counts towards the rows.
                sheet.rowCount = qMax(sheet.rowCount, rowOf(reference));
            }
        }
        if (xml.hasError()) {
            m_error = xml.errorString();
            return;
        }
    }
    m_valid = true;
}

QStringList WorkbookReader::sheetNames() const
{
    QStringList names;
    for (const WorkbookSheet &sheet : m_sheets)
        names << sheet.name;
    return names;
}

QString WorkbookReader::cell(int sheet, const QString &reference) const
{
    // An unknown sheet or reference gives an empty string, so a missing cell looks the same as an
    // empty one. sheet(), in contrast, needs a valid index.
    return m_sheets.value(sheet).cells.value(reference);
}
