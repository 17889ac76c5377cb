/*
 * Turns a list of voters into rows of an XlsxDocument, which only records them; the save at the
 * end is the one step that touches the target file.
 */
#include "export/voterworkbook.h"

#include "export/xlsxdocument.h"

#include <QDateTime>

QString VoterWorkbook::timeText(qint64 subTime)
{
    return QDateTime::fromMSecsSinceEpoch(subTime).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

bool VoterWorkbook::write(const QList<VoteOptionSelectInfo> &voters, const QStringList &headers,
                          const QString &fileName, const QString &helperPath)
{
    XlsxDocument document(fileName);
    if (!helperPath.isEmpty())
        document.setHelperPath(helperPath);
    int sheetNumber = 1;
    int row = 1;
    for (const VoteOptionSelectInfo &voter : voters) {
        // Row 1 means that no sheet is begun yet. Voters fill rows 2 to 5000, so at row 5001 the
        // next sheet starts: voter 5000 lands in row 2 of Sheet2.
        if (row == 1 || row > kVotersPerSheet + 1) {
            const QString sheet = QStringLiteral("Sheet") + QString::number(sheetNumber);
            // A new document already holds Sheet1, which is therefore selected; later sheets have
            // to be added.
            if (!document.selectSheet(sheet) && !document.addSheet(sheet))
                return false;
            ++sheetNumber;
            document.setColumnWidth(3, kTimeColumnWidth);
            for (int column = 1; column <= 3; ++column)
                document.write(1, column, headers.value(column - 1));
            row = 2;
        }
        document.write(row, 1, voter.employeeCode);
        document.write(row, 2, voter.userName);
        document.write(row, 3, timeText(voter.subTime));
        ++row;
    }
    document.selectSheet(QStringLiteral("Sheet1"));
    return document.save();
}
