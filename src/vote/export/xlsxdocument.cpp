/*
 * Records cells as ready-made binary frames, sheet by sheet, and on saving streams them to a
 * helper process that builds the workbook. write() encodes a cell at once and notes whether the
 * cells came in order; saveAs checks the folder, reserves a temporary name, sorts the sheets that
 * need it and calls runHelper. That sends the magic bytes, the sheets, the active sheet and End,
 * and judges the result by the helper's exit. Column widths and cells land on the current sheet,
 * so selectSheet or addSheet must come before the writes meant for another one.
 */
#include "export/xlsxdocument.h"

#include "core/timeoutscale.h"
#include "export/xlsxframes.h"
#include "log/clogmanger.h"
#include "platform.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

const char kHelperName[] = "tovane-xlsxwriter";
// The stream goes over in pieces of this size.
constexpr qint64 kChunkBytes = 1 << 20;

void appendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// Lowest byte first on every machine: 258 becomes the bytes 2, 1, 0, 0.
void appendU32(QByteArray &bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The length counts the payload alone, not the five bytes of command and length before it.
void appendFrame(QByteArray &bytes, XlsxFrames::Command command, const QByteArray &payload)
{
    bytes.append(char(command));
    appendU32(bytes, quint32(payload.size()));
    bytes.append(payload);
}

// A surrogate pair counts as one character, so a name of 31 such pairs, 62 UTF-16 units, is still
// within the limit of 31. A lone surrogate counts as one too.
int characterCount(const QString &text)
{
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

} // namespace

XlsxDocument::XlsxDocument(const QString &fileName)
    : m_fileName(fileName)
    , m_helperPath(defaultHelperPath())
{
    // m_current starts at 0, so this sheet must exist before the first write. Sheets are only ever
    // added, which keeps the index valid.
    m_sheets.push_back(Sheet { QStringLiteral("Sheet1"), {}, {}, 0, 0, true });
}

QString XlsxDocument::defaultHelperPath()
{
    return Platform::programDirectory() + QLatin1Char('/') + QLatin1String(kHelperName);
}

bool XlsxDocument::isValidSheetName(const QString &name)
{
    if (name.isEmpty() || characterCount(name) > int(XlsxFrames::kMaxSheetNameCharacters))
        return false;
    for (const QChar c : name) {
        // NUL makes a name invalid, whereas cellText just drops it; the frames carry no NUL in
        // either case.
        if (QStringLiteral("[]:*?/\\").contains(c) || c.isNull())
            return false;
    }
    return !name.startsWith(QLatin1Char('\'')) && !name.endsWith(QLatin1Char('\''));
}

QString XlsxDocument::cellText(const QString &text)
{
    QString kept = text;
    kept.remove(QChar(0));
    // A text of at most 32767 UTF-16 units cannot hold more characters than that, so only longer
    // ones are counted. They may still fit: 20000 surrogate pairs are 40000 units but 20000
    // characters, and nothing is cut.
    if (kept.size() <= kCellTextLimit)
        return kept;
    // Cut after the limit's character, never inside a surrogate pair.
    int characters = 0;
    int i = 0;
    while (i < kept.size() && characters < kCellTextLimit) {
        i += kept.at(i).isHighSurrogate() && i + 1 < kept.size() && kept.at(i + 1).isLowSurrogate()
            ? 2
            : 1;
        ++characters;
    }
    kept.truncate(i);
    return kept;
}

int XlsxDocument::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool XlsxDocument::selectSheet(const QString &name)
{
    const int index = indexOf(name);
    if (index < 0)
        return false;
    m_current = index;
    return true;
}

bool XlsxDocument::addSheet(const QString &name)
{
    if (!isValidSheetName(name) || indexOf(name) >= 0)
        return false;
    m_sheets.push_back(Sheet { name, {}, {}, 0, 0, true });
    m_current = int(m_sheets.size()) - 1;
    return true;
}

bool XlsxDocument::setColumnWidth(int column, double width)
{
    // The width is tested for being inside the range, not outside it, so that NaN, which fails
    // both comparisons, is refused too.
    if (column < 1 || column > int(XlsxFrames::kMaxColumns) || !(width >= 0 && width <= 255))
        return false;
    // A second width for the same column replaces the first, so the helper gets one ColumnWidth
    // frame for a column at most.
    auto &widths = m_sheets[size_t(m_current)].widths;
    const auto found = std::find_if(widths.begin(), widths.end(),
                                    [column](const auto &entry) { return entry.first == column; });
    if (found != widths.end())
        found->second = width;
    else
        widths.emplace_back(quint16(column), width);
    return true;
}

bool XlsxDocument::write(int row, int column, const QString &text)
{
    if (row < 1 || quint32(row) > XlsxFrames::kMaxRows || column < 1
        || column > int(XlsxFrames::kMaxColumns))
        return false;
    Sheet &sheet = m_sheets[size_t(m_current)];
    // Writing the same cell again counts as out of order as well, because putInOrder has to drop
    // the earlier write. The first cell passes, as lastRow and lastColumn start at 0.
    if (quint32(row) < sheet.lastRow
        || (quint32(row) == sheet.lastRow && column <= sheet.lastColumn))
        sheet.inOrder = false;
    sheet.lastRow = quint32(row);
    sheet.lastColumn = quint16(column);
    // Most texts go as they are; only the rest is cleaned first.
    const bool clean = text.size() <= kCellTextLimit && !text.contains(QChar(0));
    const QByteArray utf8 = clean ? text.toUtf8() : cellText(text).toUtf8();
    // The frame's head is built in place: command, payload length, row and column take 1 + 4 + 4 +
    // 2 bytes. The length covers row, column and text, so "abc" gives 9 and a frame of 14 bytes.
    uchar head[11];
    head[0] = XlsxFrames::Cell;
    qToLittleEndian<quint32>(quint32(6 + utf8.size()), head + 1);
    qToLittleEndian<quint32>(quint32(row), head + 5);
    qToLittleEndian<quint16>(quint16(column), head + 9);
    sheet.cells.append(reinterpret_cast<const char *>(head), sizeof head);
    sheet.cells.append(utf8);
    return true;
}

void XlsxDocument::putInOrder(Sheet &sheet)
{
    // Cells written out of order go over in order; the last write of a cell wins.
    struct Frame
    {
        quint32 row;
        quint16 column;
        int offset;
        int size;
    };
    std::vector<Frame> frames;
    const auto *bytes = reinterpret_cast<const uchar *>(sheet.cells.constData());
    // Steps from frame to frame by their own lengths: the length lies at offset 1, the row at 5,
    // the column at 9. The 5 added is the command and length ahead of the payload.
    for (int at = 0; at < sheet.cells.size();) {
        const int size = 5 + int(qFromLittleEndian<quint32>(bytes + at + 1));
        frames.push_back({ qFromLittleEndian<quint32>(bytes + at + 5),
                           qFromLittleEndian<quint16>(bytes + at + 9), at, size });
        at += size;
    }
    // The sort must be stable: writes to the same cell then keep the order in which they were
    // made, and the last of them is the newest.
    std::stable_sort(frames.begin(), frames.end(), [](const Frame &a, const Frame &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    QByteArray ordered;
    ordered.reserve(sheet.cells.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        // With three writes to one cell, the first two each find the same cell right after them
        // and are dropped; the third stays.
        const bool overwritten = i + 1 < frames.size() && frames[i + 1].row == frames[i].row
            && frames[i + 1].column == frames[i].column;
        if (!overwritten)
            ordered.append(sheet.cells.constData() + frames[i].offset, frames[i].size);
    }
    sheet.cells = ordered;
    sheet.inOrder = true;
}

QStringList XlsxDocument::sheetNames() const
{
    QStringList names;
    for (const Sheet &sheet : m_sheets)
        names << sheet.name;
    return names;
}

QString XlsxDocument::currentSheet() const
{
    return m_sheets[size_t(m_current)].name;
}

bool XlsxDocument::saveAs(const QString &fileName)
{
    m_error.clear();
    const QFileInfo target(fileName);
    if (fileName.isEmpty() || target.isDir()) {
        m_error = QStringLiteral("no file to write: ") + fileName;
        return false;
    }
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
        m_error = QStringLiteral("cannot write in ") + folder;
        return false;
    }
    // The XXXXXX gives way to characters that make the name unique. Lying in the target's own
    // folder, the file can be renamed onto the target without crossing file systems.
    QTemporaryFile temporary(folder + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX.part"));
    if (!temporary.open()) {
        m_error = temporary.errorString();
        return false;
    }
    // Closed before the helper is given the path; the object still knows its name.
    temporary.close();

    for (Sheet &sheet : m_sheets) {
        if (!sheet.inOrder)
            putInOrder(sheet);
    }
    const bool written = runHelper(target.absoluteFilePath(), temporary.fileName());
    if (!written)
        CLogManger::instance()->write(5, QStringLiteral(__FILE__),
                                      QStringLiteral("XlsxDocument::saveAs failed: ") + m_error);
    return written;
}

bool XlsxDocument::runHelper(const QString &target, const QString &temporary)
{
    // One deadline covers starting, sending and finishing together, so each wait below gets only
    // the time the earlier steps left.
    const QDeadlineTimer deadline(TimeoutScale::scaled(kSaveTimeoutMs));
    const QFileInfo helper(m_helperPath);
    // Only an absolute path is taken, so neither the working directory nor the search path decides
    // which program runs.
    if (!helper.isAbsolute() || !helper.isFile() || !helper.isExecutable()) {
        m_error = QStringLiteral("no helper at ") + m_helperPath;
        return false;
    }
    QProcess process;
    // Standard output is discarded, so it cannot fill up unread; standard error is kept for the
    // error message.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(helper.absoluteFilePath(), { target, temporary }, QIODevice::ReadWrite);
    // At least 1 ms, because QProcess takes -1 as a wait without end.
    if (!process.waitForStarted(int(qMax<qint64>(1, deadline.remainingTime())))) {
        m_error = QStringLiteral("the helper did not start: ") + process.errorString();
        return false;
    }

    // Hands bytes over and waits until the helper took them, so no more than
    // one piece is held beside the document.
    auto send = [&](const char *data, qint64 size) {
        for (qint64 at = 0; at < size; at += kChunkBytes) {
            process.write(data + at, qMin<qint64>(kChunkBytes, size - at));
            while (process.bytesToWrite() > 0) {
                // Gives up when the helper has ended, the time is over or a write fails; without
                // the state test a dead helper would be waited for in vain.
                if (process.state() != QProcess::Running || deadline.hasExpired()
                    || !process.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
                    return false;
            }
        }
        return true;
    };

    QByteArray head(XlsxFrames::kMagic, sizeof XlsxFrames::kMagic);
    head.append(char(XlsxFrames::kVersion));
    bool sent = true;
    for (const Sheet &sheet : m_sheets) {
        appendFrame(head, XlsxFrames::Sheet, sheet.name.toUtf8());
        for (const auto &width : sheet.widths) {
            QByteArray payload;
            appendU16(payload, width.first);
            // The double's bits are copied into an integer, so that the shifts yield its bytes
            // lowest first whatever the machine's byte order.
            quint64 bits = 0;
            std::memcpy(&bits, &width.second, sizeof bits);
            for (int shift = 0; shift < 64; shift += 8)
                payload.append(char((bits >> shift) & 0xFF));
            appendFrame(head, XlsxFrames::ColumnWidth, payload);
        }
        // For the first sheet, head still begins with the magic bytes and the version, so they
        // lead the stream; clearing it afterwards keeps them from going out twice.
        sent = send(head.constData(), head.size())
            && send(sheet.cells.constData(), sheet.cells.size());
        head.clear();
        if (!sent)
            break;
    }
    if (sent) {
        QByteArray active;
        // The helper counts sheets from 1, m_current from 0.
        appendU32(active, quint32(m_current + 1));
        appendFrame(head, XlsxFrames::ActiveSheet, active);
        appendFrame(head, XlsxFrames::End, QByteArray());
        sent = send(head.constData(), head.size());
    }
    // The end of its input tells the helper that nothing more comes; after a broken-off send it
    // sees a stream without an End frame.
    process.closeWriteChannel();

    // waitForFinished also returns false for a process that has already ended, so without the
    // state test a quick helper would pass for one that timed out.
    if (process.state() != QProcess::NotRunning
        && !process.waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())))) {
        process.kill();
        // Waits until the killed process is really gone, so that it cannot write the temporary
        // file after its removal.
        process.waitForFinished(-1);
        QFile::remove(temporary);
        m_error = QStringLiteral("the helper took too long and was stopped");
        return false;
    }
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    QFile::remove(temporary); // gone already when the helper renamed it
    // Exit code 0 alone is not enough: when sending broke off, the helper did not get the whole
    // document.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !sent) {
        m_error = said.isEmpty() ? QStringLiteral("the helper failed (%1)").arg(process.exitCode())
                                 : said;
        return false;
    }
    return true;
}
