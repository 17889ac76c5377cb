// The workbook document and its helper program: sheet names the format takes
// and refuses, cell texts as a spreadsheet program reads them back, the
// helper refusing broken streams without touching the target, and a stalled
// helper stopped at the (scaled) time-out with nothing left behind.
#include "export/xlsxdocument.h"
#include "export/xlsxframes.h"
#include "testmain.h"
#include "workbookreader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Lowest byte first, whatever the machine's own byte order: 500 is 0x1F4 and comes out as F4 01 00
// 00.
QByteArray u32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

// A frame is one command byte, four length bytes and the payload. The length counts the payload
// alone, not the five bytes before it.
QByteArray commandFrame(quint8 command, const QByteArray &payload)
{
    return char(command) + u32(quint32(payload.size())) + payload;
}

// The payload is four bytes of row, two of column (low byte first), then the text. The text has no
// length of its own: it is whatever follows those six bytes. Row and column go in unchecked, so a
// test can build positions the helper has to refuse.
QByteArray cellFrame(quint32 row, quint16 column, const QByteArray &text)
{
    return commandFrame(XlsxFrames::Cell,
                        u32(row) + char(column & 0xFF) + char(column >> 8) + text);
}

// The shortest opening after which a cell frame is accepted: magic, version byte, one sheet. The
// magic is copied by its array size, not as a terminated string.
QByteArray streamStart()
{
    return QByteArray(XlsxFrames::kMagic, sizeof XlsxFrames::kMagic) + char(XlsxFrames::kVersion)
        + commandFrame(XlsxFrames::Sheet, "Sheet1");
}

// Hidden files are listed because the temporary file's name begins with a dot and would otherwise
// go unnoticed. Sorting by name lets callers compare with a fixed list; subfolders are left out.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A failed QVERIFY records the failure and leaves this function only, not the calling test. The
// file closes on return, so the bytes are on disk before a helper process is started.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened reads as empty, so comparing with the earlier content fails for a
// missing target as well as for a changed one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls a slot once for each row its "_data" partner adds. The class has no fields, so
// rows and tests pass nothing on to each other.
class TestXlsxDocument : public QObject
{
    Q_OBJECT

private slots:
    void sheetNames_data();
    void sheetNames();
    void sheetsWritten();
    void cellTexts_data();
    void cellTexts();
    void cellsOutOfOrder();
    void brokenStreams_data();
    void brokenStreams();
    void helperMissingOrFailing();
    void stalledHelper();
};

void TestXlsxDocument::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("plain") << "Voters" << true;
    QTest::newRow("chinese") << "投票人" << true;
    QTest::newRow("inner apostrophe") << "Tom's" << true;
    QTest::newRow("31 characters") << QString(31, QLatin1Char('a')) << true;
    // The limit of 31 counts characters, not bytes: these 31 take 93 bytes in UTF-8 and must still
    // be accepted.
    QTest::newRow("31 chinese") << QString(31, QChar(0x6295)) << true;
    QTest::newRow("32 characters") << QString(32, QLatin1Char('a')) << false;
    QTest::newRow("empty") << "" << false;
    // A new document already holds "Sheet1", and names that differ only in case count as the same
    // sheet.
    QTest::newRow("taken, other case") << "sHEET1" << false;
    QTest::newRow("leading apostrophe") << "'a" << false;
    QTest::newRow("trailing apostrophe") << "a'" << false;
    for (const char *forbidden : { "[", "]", ":", "*", "?", "/", "\\" })
        QTest::addRow("holds %s", forbidden) << QStringLiteral("a%1b").arg(forbidden) << false;
}

// A new document starts with "Sheet1" as its current sheet. An accepted name becomes current at
// once; a refused one must leave both the list and the current sheet as they were.
void TestXlsxDocument::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    XlsxDocument document;
    QCOMPARE(document.sheetNames(), QStringList { "Sheet1" });
    QCOMPARE(document.addSheet(name), taken);
    QCOMPARE(document.sheetNames().size(), taken ? 2 : 1);
    QCOMPARE(document.currentSheet(), taken ? name : QStringLiteral("Sheet1"));
    // Selecting ignores case too, but the current sheet is reported in its stored spelling.
    QVERIFY(document.selectSheet(QStringLiteral("sheet1")));
    QCOMPARE(document.currentSheet(), QStringLiteral("Sheet1"));
    // A refused name can still be selected when it names the existing sheet: "sHEET1" is not
    // added, yet it finds "Sheet1".
    QCOMPARE(document.selectSheet(name), taken || name.compare("Sheet1", Qt::CaseInsensitive) == 0);
    QVERIFY(!document.selectSheet(QStringLiteral("Absent")));
}

void TestXlsxDocument::sheetsWritten()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sheets.xlsx"));
    XlsxDocument document(path);
    // Adding a sheet makes it current, so the width and the text below go to "Sheet2" and "Sheet1"
    // stays empty, as checked after reading back.
    QVERIFY(document.addSheet(QStringLiteral("Sheet2")));
    QVERIFY(document.setColumnWidth(3, 16.0));
    QVERIFY(document.write(1, 1, QStringLiteral("second")));
    QVERIFY(document.addSheet(QStringLiteral("第三")));
    // Rows and columns count from 1, up to 1048576 and 16384. The four refused writes sit just
    // outside those bounds, and must not keep the later save from succeeding.
    QVERIFY(!document.write(0, 1, QStringLiteral("row 0")));
    QVERIFY(!document.write(1, 0, QStringLiteral("column 0")));
    QVERIFY(!document.write(1048577, 1, QStringLiteral("past the last row")));
    QVERIFY(!document.write(1, 16385, QStringLiteral("past the last column")));
    QVERIFY(document.write(1048576, 16384, QStringLiteral("corner")));
    // The sheet selected at the time of saving is the one the workbook opens on: "Sheet2", index 1
    // in the reader, although "第三" was added last.
    QVERIFY(document.selectSheet(QStringLiteral("Sheet2")));
    QVERIFY2(document.save(), qPrintable(document.errorString()));

    const WorkbookReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), (QStringList { "Sheet1", "Sheet2", "第三" }));
    QCOMPARE(book.activeSheet(), 1);
    QCOMPARE(book.cell(1, QStringLiteral("A1")), QStringLiteral("second"));
    QVERIFY(book.sheet(1).widths.value(3) > 16.0 && book.sheet(1).widths.value(3) < 17.0);
    QVERIFY(book.sheet(0).cells.isEmpty());
    QCOMPARE(book.cell(2, QStringLiteral("XFD1048576")), QStringLiteral("corner"));
    QCOMPARE(entries(folder.path()), QStringList { "sheets.xlsx" });
}

void TestXlsxDocument::cellTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("chinese") << "张伟 投票"
                             << "张伟 投票";
    QTest::newRow("markup") << "&<>\"'"
                            << "&<>\"'";
    // XML 1.0 has no place for characters 1, 0x1f and 0x0b, even as character references, while
    // tab and newline may stand. All five must survive the round trip.
    const QString controls
        = QStringLiteral("a") + QChar(1) + QChar(0x1f) + QChar(0x0b) + QStringLiteral("\tb\nc");
    QTest::newRow("control characters") << controls << controls;
    // The document drops the NUL itself and still accepts the text; the helper, given a NUL in a
    // stream, refuses the whole stream.
    QTest::newRow("NUL dropped") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "ab";
    QTest::newRow("40000 characters")
        << QString(40000, QLatin1Char('x')) << QString(XlsxDocument::kCellTextLimit, 'x');
    // Cut by characters: a pair of surrogates is one character.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // One smile takes two QChars, so the kept text is twice kCellTextLimit by QString size. A cut
    // by that size would keep only half the smiles.
    QString smiles;
    for (int i = 0; i < 33000; ++i)
        smiles += smile;
    QString keptSmiles;
    for (int i = 0; i < XlsxDocument::kCellTextLimit; ++i)
        keptSmiles += smile;
    QTest::newRow("40000 emoji") << smiles << keptSmiles;
    QTest::newRow("formula stays text") << "=1+2"
                                        << "=1+2";
    QTest::newRow("empty") << ""
                           << "";
}

// The cells above and below show that a text with markup, control characters or a cut end does not
// spill into its neighbours.
void TestXlsxDocument::cellTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cells.xlsx"));
    XlsxDocument document(path);
    QVERIFY(document.write(1, 1, QStringLiteral("before")));
    QVERIFY(document.write(2, 1, text));
    QVERIFY(document.write(3, 1, QStringLiteral("after")));
    QVERIFY2(document.save(), qPrintable(document.errorString()));

    const WorkbookReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.cell(0, QStringLiteral("A1")), QStringLiteral("before"));
    QCOMPARE(book.cell(0, QStringLiteral("A2")), readBack);
    QCOMPARE(book.cell(0, QStringLiteral("A3")), QStringLiteral("after"));
}

void TestXlsxDocument::cellsOutOfOrder()
{
    // Rows written backwards and a cell written twice: the sheet holds every
    // cell, the later text of the cell written twice.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("order.xlsx"));
    XlsxDocument document(path);
    QVERIFY(document.write(3, 2, QStringLiteral("B3")));
    QVERIFY(document.write(1, 1, QStringLiteral("old")));
    QVERIFY(document.write(2, 3, QStringLiteral("C2")));
    QVERIFY(document.write(1, 1, QStringLiteral("A1")));
    QVERIFY2(document.save(), qPrintable(document.errorString()));
    const WorkbookReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    // The helper refuses rows that go back, so the document has to put them in order before
    // sending. Comparing the whole map also shows that "old" is gone and no extra cell appeared.
    QCOMPARE(book.sheet(0).cells,
             (QMap<QString, QString> { { "A1", "A1" }, { "C2", "C2" }, { "B3", "B3" } }));
}

// Where `end` follows the defect, the stream is otherwise complete, so a refusal can't be put down
// to a missing end.
void TestXlsxDocument::brokenStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    const QByteArray good = streamStart() + cellFrame(1, 1, "x");
    const QByteArray end = commandFrame(XlsxFrames::End, QByteArray());
    // brokenStreams looks for "control" in the row's name and then expects success, so no broken
    // row may have that word in its name.
    QTest::newRow("complete (control)") << good + end;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated before its end") << good;
    // The cut takes the text and the high column byte from the cell frame: its length says 7
    // bytes, but only 5 follow.
    QTest::newRow("truncated inside a frame") << (good + end).left(good.size() - 2);
    QTest::newRow("wrong magic") << "XXXX" + good.mid(4) + end;
    QTest::newRow("unknown command") << good + commandFrame(99, "x") + end;
    // The frame announces 500 bytes of payload and brings 4.
    QTest::newRow("length past the end") << good + char(XlsxFrames::Cell) + u32(500) + u32(2);
    QTest::newRow("length past any frame") << good + char(XlsxFrames::Cell) + u32(0x7fffffff);
    QTest::newRow("row 0") << good + cellFrame(0, 1, "x") + end;
    QTest::newRow("column 0") << good + cellFrame(2, 0, "x") + end;
    QTest::newRow("row past the sheet") << good + cellFrame(1048577, 1, "x") + end;
    QTest::newRow("row going back") << good + cellFrame(3, 1, "x") + cellFrame(2, 1, "y") + end;
    // Built by hand, because streamStart already includes a sheet.
    QTest::newRow("cell before a sheet") << QByteArray(XlsxFrames::kMagic, 4)
            + char(XlsxFrames::kVersion) + cellFrame(1, 1, "x") + end;
    // The size is given because a QByteArray made from the bare literal would end at the NUL and
    // hold just "a".
    QTest::newRow("NUL in a text") << good + cellFrame(2, 1, QByteArray("a\0b", 3)) + end;
    // 0xC3 opens a two-byte sequence, and "(" can't be its second byte.
    QTest::newRow("broken UTF-8") << good + cellFrame(2, 1, "\xC3(") + end;
    QTest::newRow("sheet name refused") << good + commandFrame(XlsxFrames::Sheet, "a/b") + end;
    // The stream has one sheet, so 2 is out of range whether sheets are counted from 0 or from 1.
    QTest::newRow("no such active sheet")
        << good + commandFrame(XlsxFrames::ActiveSheet, u32(2)) + end;
    QTest::newRow("data after the end") << good + end + "x";
}

// Runs the helper directly, without XlsxDocument, to feed it streams the document would not
// produce. It gets the target and an existing, empty temporary file as arguments, and the stream
// on its standard input.
void TestXlsxDocument::brokenStreams()
{
    QFETCH(QByteArray, stream);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("kept.xlsx"));
    const QString temporary = folder.filePath(QStringLiteral(".kept.xlsx.part"));
    writeFile(target, "the earlier file");
    writeFile(temporary, QByteArray());
    QProcess helper;
    helper.start(XlsxDocument::defaultHelperPath(), { target, temporary });
    QVERIFY2(helper.waitForStarted(), qPrintable(helper.errorString()));
    helper.write(stream);
    // Closes the helper's input once the buffered bytes are written. Without this a truncated
    // stream would leave it waiting for more instead of meeting the end.
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished(60000));
    const bool control = QByteArray(QTest::currentDataTag()).contains("control");
    // Checked before the exit code, so that a crash does not pass for a refusal.
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    if (control) {
        QCOMPARE(helper.exitCode(), 0);
        QVERIFY(WorkbookReader(target).isValid());
    } else {
        QVERIFY(helper.exitCode() != 0);
        QCOMPARE(readFile(target), QByteArray("the earlier file"));
    }
    // The temporary file must be gone after success and refusal alike.
    QCOMPARE(entries(folder.path()), QStringList { "kept.xlsx" });
}

void TestXlsxDocument::helperMissingOrFailing()
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("kept.xlsx"));
    writeFile(target, "the earlier file");
    // A helper that takes the stream and fails.
    const QString failing = folder.filePath(QStringLiteral("failing.sh"));
    // Reading everything before failing makes the exit code the only sign of trouble; an early
    // exit could also show up as a write error.
    writeFile(failing, "#!/bin/sh\ncat >/dev/null\nexit 3\n");
    // Without the execute bit the script could not start, and this case would merely repeat the
    // absent helper.
    QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString &helper : { folder.filePath(QStringLiteral("absent")), failing,
                                   QStringLiteral("relative/helper") }) {
        XlsxDocument document(target);
        document.setHelperPath(helper);
        QVERIFY(document.write(1, 1, QStringLiteral("new")));
        QVERIFY(!document.save());
        QVERIFY(!document.errorString().isEmpty());
        QCOMPARE(readFile(target), QByteArray("the earlier file"));
        QCOMPARE(entries(folder.path()), (QStringList { "failing.sh", "kept.xlsx" }));
    }
    // A folder as target, and a folder that is not there.
    XlsxDocument document(folder.path());
    QVERIFY(!document.save());
    QVERIFY(!document.saveAs(folder.filePath(QStringLiteral("absent/book.xlsx"))));
    QCOMPARE(entries(folder.path()), (QStringList { "failing.sh", "kept.xlsx" }));
}

// Frames like those of cellFrame take at least 18 bytes for "voter 1", so 20000 rows come to over
// 360000 bytes, well past the 64 KiB a Linux pipe holds by default.
void TestXlsxDocument::stalledHelper()
{
    // The test runs with TOVANE_TIMEOUT_SCALE 0.05: the two minutes are six seconds.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("kept.xlsx"));
    writeFile(target, "the earlier file");
    const QString stalled = folder.filePath(QStringLiteral("stalled.sh"));
    // With exec the sleep replaces the shell, so stopping the helper's process stops the sleep
    // too, leaving no child behind.
    writeFile(stalled, "#!/bin/sh\nexec sleep 600\n");
    QFile::setPermissions(stalled, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    XlsxDocument document(target);
    document.setHelperPath(stalled);
    // More than a pipe holds, so the stalled reader blocks the writer too.
    for (int row = 1; row <= 20000; ++row)
        QVERIFY(document.write(row, 1, QStringLiteral("voter %1").arg(row)));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!document.save());
    // Wide enough for a slow machine around the six seconds, yet below two minutes, so it also
    // fails if the scale is not applied.
    QVERIFY(clock.elapsed() < 60000);
    QCOMPARE(readFile(target), QByteArray("the earlier file"));
    QCOMPARE(entries(folder.path()), (QStringList { "kept.xlsx", "stalled.sh" }));
}

TOVANE_TEST_MAIN(TestXlsxDocument, QCoreApplication)
#include "tst_xlsx_document.moc"
