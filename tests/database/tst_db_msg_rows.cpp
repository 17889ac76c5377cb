/*
 * Pins down how a message passes between its forms: a query result read by position, the
 * DBMessageSave record, the shorter MsgRecordRow and a list of DOM elements. The data-driven tests
 * feed a converter a sample whose fields mostly hold different texts, and compare the members they
 * name as "member=value", so a value that lands in the wrong member shows by its text. Which
 * columns are typed depends on the message type, hence the data rows by type. The samples are
 * built anew for each row, and no state passes between tests.
 */
#include "messages/dbmessagerow.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/msgrecordrow.h"
#include "testmain.h"

#include <QDomElement>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Columns 0 to 24 of a chat-table row, as text; overrides by column name.
QVariantList rowValues(const QMap<QString, QVariant> &overrides)
{
    // The order is the contract with the reader, which gets no column names: position 9 is
    // message_type and position 22 is sequenceId. A column without an override holds its own name
    // plus "-v".
    static const QStringList names {
        "id",        "jid",      "unique_jid", "sender",     "time",        "content",
        "true_content", "message_flag", "title_color", "message_type", "receivetime", "readed",
        "senderJid", "ztime",    "msgStatus",  "burnFlag",   "messageid",   "videoRotate",
        "extension1", "extension2", "extension3", "atlist",   "sequenceId",  "picSubDir",
        "bIsSecurity"
    };
    QVariantList values;
    // The default is used only when the name is absent, so an override holding a null QVariant
    // stays null. That is how the "nulls" row gets its nulls.
    for (const QString &name : names)
        values << overrides.value(name, name + QStringLiteral("-v"));
    return values;
}

// Reads one row made of `values` through the reader.
DBMessageSave readRow(const QVariantList &values)
{
    DBMessageSave record;
    {
        // The connection and the query live in a block of their own because removeDatabase below
        // needs them gone; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("rows"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        QSqlQuery query(db);
        // The row comes from a SELECT of bare placeholders with no table behind it: 25 values give
        // 25 result columns in the same order, with integers and nulls kept as such.
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        query.prepare(QStringLiteral("SELECT ") + marks.join(QLatin1Char(',')));
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec() && query.next())
            record = readMessageSaveFromQuery(query);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    return record;
}

QString memberText(const DBMessageSave &record, const QString &member)
{
    static const QMap<QString, std::function<QString(const DBMessageSave &)>> members {
        { "unique_jid", [](const DBMessageSave &r) { return r.unique_jid; } },
        { "ztime", [](const DBMessageSave &r) { return r.ztime; } },
        { "typeText3", [](const DBMessageSave &r) { return r.typeText3; } },
        { "typeText4", [](const DBMessageSave &r) { return r.typeText4; } },
        { "typeText5", [](const DBMessageSave &r) { return r.typeText5; } },
        { "typeText6", [](const DBMessageSave &r) { return r.typeText6; } },
        { "typeText20", [](const DBMessageSave &r) { return r.typeText20; } },
        { "atlistAlt", [](const DBMessageSave &r) { return r.atlistAlt; } },
        { "atlist", [](const DBMessageSave &r) { return r.atlist; } },
        { "videoRotate", [](const DBMessageSave &r) { return r.videoRotate; } },
        { "typeValue3", [](const DBMessageSave &r) { return QString::number(r.typeValue3); } },
        { "message_type", [](const DBMessageSave &r) { return QString::number(r.message_type); } },
        { "readed", [](const DBMessageSave &r) { return QString::number(r.readed); } },
        { "bIsSecurity", [](const DBMessageSave &r) { return QString::number(r.bIsSecurity); } },
        { "content", [](const DBMessageSave &r) { return r.content; } },
    };
    // An unknown name yields "?", which none of the data rows expects, so a misspelt member fails
    // its comparison.
    return members.contains(member) ? members.value(member)(record) : QStringLiteral("?");
}

// A row for the conversions to a record and to DOM elements. ztime stays unset, so the record has
// to derive it from time, and extension1 is numeric so that it fits both a text and a number
// member.
MsgRecordRow sampleRow(int type)
{
    MsgRecordRow row;
    row.id = "id";
    row.jid = "jid";
    row.unique_jid = "chat@host";
    row.time = "2021-01-02 03:04:05";
    row.message_type = type;
    row.extension1 = "7";
    row.extension2 = "ext2";
    row.extension3 = "ext3";
    row.videoRotate = "rot";
    row.atlist = "at";
    row.msgStatus = "status";
    row.sequenceId = "9";
    row.readed = 1;
    row.bIsSecurity = true;
    return row;
}

// The values tell their source: "t5" is typeText5, 41 is typeValue1 and 44 is typeValue4. "p15"
// for videoRotate differs from typeText6's "t6", since the row's videoRotate column is filled from
// either, by type.
DBMessageSave sampleRecord(int type)
{
    DBMessageSave record;
    record.message_type = type;
    record.typeText1 = "t1";
    record.typeText2 = "t2";
    record.typeText3 = "t3";
    record.typeText4 = "t4";
    record.typeText5 = "t5";
    record.typeText6 = "t6";
    record.typeText16 = "t16";
    record.typeText17 = "t17";
    record.atlistAlt = "alt";
    record.atlist = "at";
    record.videoRotate = "p15";
    record.typeValue1 = 41;
    record.typeValue4 = 44;
    record.ztime = "z";
    record.bIsSecurity = true;
    return record;
}

} // namespace

class TestDbMsgRows : public QObject
{
    Q_OBJECT

private slots:
    // Reading a row by position.
    void readsRow_data()
    {
        QTest::addColumn<QVariantMap>("columns");
        QTest::addColumn<QStringList>("expected"); // "member=value"
        QTest::newRow("file row") << QVariantMap { { "message_type", 4 } }
                                  << QStringList { "typeText3=extension1-v",
                                                   "typeText4=extension2-v",
                                                   "typeText5=extension3-v",
                                                   "typeText6=videoRotate-v",
                                                   "atlistAlt=atlist-v", "atlist=" };
        // extension3 ends up in atlist although the atlist column holds "atlist-v", and the
        // videoRotate column does not reach the member of that name.
        QTest::newRow("type 51") << QVariantMap { { "message_type", 51 }, { "extension1", "7" } }
                                 << QStringList { "typeValue3=7", "typeText20=extension2-v",
                                                  "atlist=extension3-v", "videoRotate=" };
        // Without a ztime the reader parses time and adds the milliseconds; the next row shows
        // that text it can't parse leaves ztime empty.
        QTest::newRow("empty ztime") << QVariantMap { { "ztime", "" },
                                                      { "time", "2021-01-02 03:04:05" } }
                                     << QStringList { "ztime=2021-01-02 03:04:05.000" };
        QTest::newRow("unparsable time") << QVariantMap { { "ztime", "" }, { "time", "soon" } }
                                         << QStringList { "ztime=" };
        // The cut is at the first "@", not the last: "a@b@c" gives "a".
        QTest::newRow("full jid") << QVariantMap { { "unique_jid", "a@b@c" } }
                                  << QStringList { "unique_jid=a" };
        QTest::newRow("bare id") << QVariantMap { { "unique_jid", "chat" } }
                                 << QStringList { "unique_jid=chat" };
        // Just 1 means true; the nonzero 2 reads as false.
        QTest::newRow("security 2") << QVariantMap { { "bIsSecurity", 2 } }
                                    << QStringList { "bIsSecurity=0" };
        QTest::newRow("security 1") << QVariantMap { { "bIsSecurity", 1 } }
                                    << QStringList { "bIsSecurity=1" };
        QTest::newRow("nulls") << QVariantMap { { "message_type", QVariant() },
                                                { "readed", QVariant() },
                                                { "content", QVariant() } }
                               << QStringList { "message_type=0", "readed=0", "content=" };
        // A number is taken whole or not at all: "7x" gives 0, not 7.
        QTest::newRow("number not parsed")
            << QVariantMap { { "message_type", 51 }, { "extension1", "7x" } }
            << QStringList { "typeValue3=0" };
    }

    void readsRow()
    {
        QFETCH(QVariantMap, columns);
        QFETCH(QStringList, expected);
        const DBMessageSave record = readRow(rowValues(columns));
        for (const QString &pair : expected) {
            const QString member = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(member + QLatin1Char('=') + memberText(record, member), pair);
        }
    }

    // Record to short row: typed fields for the older types only.
    void recordToRow_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed"); // extension1|2|3|videoRotate|atlist
        // Empty places are columns left empty. For type 2, typeText1 and typeText2 fill the first
        // two, extension3 gets nothing, and typeText6 goes to videoRotate.
        QTest::newRow("2") << 2 << "t1|t2||t6|at";
        QTest::newRow("43") << 43 << "41|||t6|at";
        QTest::newRow("38 without extension2") << 38 << "t16||t17|t6|at";
        QTest::newRow("4") << 4 << "t3|t4|t5|t6|alt";
        // videoRotate comes from the member of that name here, while type 63 below takes typeText6
        // with the same extensions.
        QTest::newRow("1") << 1 << "||t5|p15|at";
        // The three extensions stay empty for this type and the next, while videoRotate and atlist
        // are still written.
        QTest::newRow("72 not typed") << 72 << "|||t6|at";
        QTest::newRow("51 not typed") << 51 << "|||t6|at";
        QTest::newRow("63 like 1, own videoRotate") << 63 << "||t5|t6|at";
    }

    void recordToRow()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        const MsgRecordRow row = messageSaveToMsgRecordRow(sampleRecord(type));
        QCOMPARE(QStringList({ row.extension1, row.extension2, row.extension3, row.videoRotate,
                               row.atlist })
                     .join(QLatin1Char('|')),
                 typed);
        QCOMPARE(row.message_type, type);
        QCOMPARE(row.ztime, QStringLiteral("z"));
        QCOMPARE(row.bIsSecurity, true);
    }

    // Short row to record.
    void rowToRecord_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("44") << 44 << QStringList { "typeText18=7", "typeText19=ext2" };
        QTest::newRow("3 keeps videoRotate out")
            << 3 << QStringList { "typeText3=7", "typeText7=ext2", "typeText5=ext3",
                                  "videoRotate=" };
        QTest::newRow("1") << 1 << QStringList { "typeText13=7", "videoRotate=rot" };
        // The row's atlist goes to atlist here, whereas recordToRow fills that column from
        // atlistAlt for a file, so the value changes member on the way through a short row.
        QTest::newRow("4") << 4 << QStringList { "typeText3=7", "typeText6=rot", "atlist=at",
                                                 "atlistAlt=" };
        QTest::newRow("38") << 38 << QStringList { "typeText16=7", "typeText17=ext3",
                                                   "typeValue4=0" };
        QTest::newRow("43") << 43 << QStringList { "typeValue1=7" };
        QTest::newRow("51 not typed") << 51 << QStringList { "typeValue3=0", "typeText20=",
                                                             "atlist=at" };
        // extension3 is "ext3", so this "1" does not come from the row: typeText5 keeps the
        // default of a new record.
        QTest::newRow("72 not typed") << 72 << QStringList { "typeText5=1" };
    }

    void rowToRecord()
    {
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        const DBMessageSave record = msgRecordRowToMessageSave(sampleRow(type));
        const QMap<QString, QString> members {
            { "typeText3", record.typeText3 },   { "typeText5", record.typeText5 },
            { "typeText6", record.typeText6 },   { "typeText7", record.typeText7 },
            { "typeText13", record.typeText13 }, { "typeText16", record.typeText16 },
            { "typeText17", record.typeText17 }, { "typeText18", record.typeText18 },
            { "typeText19", record.typeText19 }, { "typeText20", record.typeText20 },
            { "videoRotate", record.videoRotate }, { "atlist", record.atlist },
            { "atlistAlt", record.atlistAlt },   { "typeValue1", QString::number(record.typeValue1) },
            { "typeValue3", QString::number(record.typeValue3) },
            { "typeValue4", QString::number(record.typeValue4) },
        };
        for (const QString &pair : expected) {
            const QString member = pair.section(QLatin1Char('='), 0, 0);
            // QMap gives an empty text for a missing key, so without this check a misspelt name
            // expecting an empty value would pass.
            QVERIFY2(members.contains(member), qPrintable(member));
            QCOMPARE(member + QLatin1Char('=') + members.value(member), pair);
        }
        // The unique jid stays whole; ztime comes from time; the rest is not carried.
        QCOMPARE(record.unique_jid, QStringLiteral("chat@host"));
        QCOMPARE(record.ztime, QStringLiteral("2021-01-02 03:04:05.000"));
        QCOMPARE(record.msgStatus, QStringLiteral("status"));
        QCOMPARE(record.sequenceId, QStringLiteral("9"));
        QCOMPARE(record.readed, 1);
        // The sample sets it to true, so false shows that the flag is dropped in this direction;
        // recordToRow keeps it.
        QCOMPARE(record.bIsSecurity, false);
        QCOMPARE(record.picSubDir, QString());
    }

    // 23 detached elements in column order, readable once their document
    // is gone.
    void rowToDomElements()
    {
        MsgRecordRow row = sampleRow(17);
        // Markup and an entity in the text: they have to come back as literal characters, neither
        // parsed into child elements nor unescaped.
        row.content = QString::fromUtf8("内容 <b>&amp;");
        const QList<QDomElement> elements = msgRecordRowToDomElements(row);
        QStringList names;
        for (const QDomElement &element : elements)
            names << element.tagName();
        // Not the query's column order: the extensions and videoRotate come before messageid, and
        // picSubDir and bIsSecurity are absent. The list also fixes the indexes used below, such
        // as 9 for message_type and 22 for sequenceId.
        QCOMPARE(names,
                 (QStringList { "id", "jid", "unique_jid", "sender", "time", "content",
                                "true_content", "message_flag", "title_color", "message_type",
                                "extension1", "extension2", "extension3", "videoRotate",
                                "messageid", "receivetime", "readed", "senderJid", "ztime",
                                "msgStatus", "burnFlag", "atlist", "sequenceId" }));
        QCOMPARE(elements.at(5).text(), row.content);
        QCOMPARE(elements.at(9).text(), QStringLiteral("17"));
        QCOMPARE(elements.at(16).text(), QStringLiteral("1"));
        QCOMPARE(elements.at(19).text(), QStringLiteral("status"));
        QCOMPARE(elements.at(21).text(), QStringLiteral("at"));
        QCOMPARE(elements.at(22).text(), QStringLiteral("9"));
        // A null parent shows that the element is attached to no document or other element.
        for (const QDomElement &element : elements)
            QVERIFY(element.parentNode().isNull());
    }
};

TOVANE_TEST_MAIN(TestDbMsgRows, QCoreApplication)
#include "tst_db_msg_rows.moc"
