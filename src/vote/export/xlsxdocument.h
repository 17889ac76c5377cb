#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A workbook of text cells, written as .xlsx by the tovane-xlsxwriter helper
// (libxlsxwriter cannot share TovaneIM's process with QuaZip). The document
// records the operations; saveAs hands them to the helper, which replaces the
// target only with a complete workbook.
//
// A new document holds the sheet "Sheet1", which is current. Rows and
// columns count from 1. Texts are written as text in the default format:
// NUL is dropped, a text longer than a cell holds is cut to the limit, and a
// leading "=" stays text.
class XlsxDocument
{
public:
    static constexpr int kCellTextLimit = 32767; // characters a cell holds
    static constexpr int kSaveTimeoutMs = 120000; // passes TimeoutScale

    explicit XlsxDocument(const QString &fileName = QString());

    // Makes the sheet of that name (compared ignoring case, as the format
    // does) current; false when there is none.
    bool selectSheet(const QString &name);
    // Adds a sheet and makes it current; false, and nothing changed, for a
    // name the format refuses: empty, over 31 characters, holding one of
    // []:*?/\, starting or ending with an apostrophe, or taken.
    bool addSheet(const QString &name);
    // Width of one column of the current sheet, in the format's width unit.
    bool setColumnWidth(int column, double width);
    // False for a cell outside the sheet.
    bool write(int row, int column, const QString &text);

    bool save() { return saveAs(m_fileName); }
    // Writes the workbook over fileName: false when the helper cannot start,
    // fails or outlasts the time-out (then it is killed); the earlier file
    // stays then, and no temporary file is left.
    bool saveAs(const QString &fileName);

    QStringList sheetNames() const;
    QString currentSheet() const;
    QString errorString() const { return m_error; }

    // The helper beside the program; tests may name another one.
    static QString defaultHelperPath();
    void setHelperPath(const QString &path) { m_helperPath = path; }

    static bool isValidSheetName(const QString &name);
    // The text as a cell keeps it.
    static QString cellText(const QString &text);

private:
    struct Sheet
    {
        QString name;
        std::vector<std::pair<quint16, double>> widths;
        // The cells as the helper takes them: Cell frames, one after another.
        QByteArray cells;
        quint32 lastRow = 0;
        quint16 lastColumn = 0;
        bool inOrder = true; // frames in row, column order, each cell once
    };

    int indexOf(const QString &name) const;
    static void putInOrder(Sheet &sheet);
    bool runHelper(const QString &target, const QString &temporary);

    QString m_fileName;
    QString m_helperPath;
    std::vector<Sheet> m_sheets;
    int m_current = 0;
    QString m_error;
};
