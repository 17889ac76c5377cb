#pragma once

// An .xlsx workbook read back with QuaZip, as a spreadsheet program would see
// it: the sheets' names and the active one from xl/workbook.xml, each sheet's
// cells (shared and inline strings resolved, Excel's _xHHHH_ escapes undone)
// and column widths from xl/worksheets/sheetN.xml.
#include <QMap>
#include <QString>
#include <QStringList>

struct WorkbookSheet
{
    QString name;
    QMap<QString, QString> cells; // "A1" -> text
    QMap<int, double> widths; // column from 1 -> width
    int rowCount = 0; // the highest row holding a cell
};

class WorkbookReader
{
public:
    explicit WorkbookReader(const QString &path);

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QStringList sheetNames() const;
    int activeSheet() const { return m_active; } // from 0
    const WorkbookSheet &sheet(int index) const { return m_sheets.at(index); }
    int sheetCount() const { return m_sheets.size(); }
    QString cell(int sheet, const QString &reference) const;

private:
    bool m_valid = false;
    QString m_error;
    int m_active = 0;
    QList<WorkbookSheet> m_sheets;
};
