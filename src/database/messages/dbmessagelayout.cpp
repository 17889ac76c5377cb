/*
 * Decides, for each message type, which DBMessageSave member fills or receives the extension,
 * videoRotate and atlist columns. The make functions list the extension columns by type, and the
 * complete functions add the rules for the other two columns. The public lookups keep each
 * finished table in a static and answer types without an entry from a fallback. A caller hands the
 * chosen columns to insertValues, whose values line up with kInsertColumns.
 */
#include "messages/dbmessagelayout.h"

#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "records/messages/dbmessagesave.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <initializer_list>

namespace {

// Keeps the member's name as text beside its pointer, so describeColumns can print the mapping.
#define MEMBER(member) DBMessageMember(#member, &DBMessageSave::member)

// Stands for a column with no member behind it; describeColumns prints it as "-".
const DBMessageMember kNone;
const DBMessageMember kAtlist = MEMBER(atlist);
// Takes the place of atlist for message type 4, on the write and read sides alike.
const DBMessageMember kAtlistAlt = MEMBER(atlistAlt);
const DBMessageMember kVideoRotate = MEMBER(videoRotate);
// What the videoRotate column is written from unless a type has its own rule.
const DBMessageMember kTypeText6 = MEMBER(typeText6);

// One line of a layout table: the types it covers and their extension
// columns; videoRotate and atlist follow their own rules below.
struct LayoutRow
{
    // An initializer_list does not own its numbers. They live as long as the local rows array it
    // is initialized in, so a LayoutRow must not be copied out of that function; put copies the
    // types into a QList.
    std::initializer_list<int> types;
    DBMessageMember extension1;
    DBMessageMember extension2;
    DBMessageMember extension3;
};

// Both ends are included: range(8, 11) gives 8, 9, 10 and 11.
QList<int> range(int first, int last)
{
    QList<int> types;
    for (int type = first; type <= last; ++type)
        types.append(type);
    return types;
}

using Layout = QHash<int, DBMessageTypedColumns>;

// Creates the entry for a type on first use and sets only its three extension columns. A second
// put for the same type replaces them but leaves videoRotate and atlist alone.
void put(Layout &layout, const QList<int> &types, const DBMessageMember &extension1,
         const DBMessageMember &extension2, const DBMessageMember &extension3)
{
    for (int type : types) {
        DBMessageTypedColumns &columns = layout[type];
        columns.extension1 = extension1;
        columns.extension2 = extension2;
        columns.extension3 = extension3;
    }
}

void put(Layout &layout, const LayoutRow &row)
{
    put(layout, QList<int>(row.types), row.extension1, row.extension2, row.extension3);
}

// The members a row is stored from; types not listed store empty extension
// columns.
Layout makeWriteSide()
{
    Layout layout;
    // Type 51 stores videoRotate and atlist in extension columns, which is why completeWriteSide
    // gives it no member for the atlist column.
    const LayoutRow rows[] = {
        { { 0 }, MEMBER(typeText16), MEMBER(typeValue2), MEMBER(typeText17) },
        { { 1, 14, 17, 63 }, MEMBER(typeText13), MEMBER(typeText14), MEMBER(typeText5) },
        { { 2 }, MEMBER(typeText1), MEMBER(typeText2), kNone },
        { { 3 }, MEMBER(typeText3), MEMBER(typeText7), MEMBER(typeText5) },
        { { 4 }, MEMBER(typeText3), MEMBER(typeText4), MEMBER(typeText5) },
        { { 5, 40 }, MEMBER(typeText10), MEMBER(typeText9), MEMBER(typeText8) },
        { { 13, 21 }, MEMBER(typeText11), MEMBER(typeText12), MEMBER(typeText5) },
        { { 20 }, MEMBER(typeText15), kNone, kNone },
        { { 38, 39 }, MEMBER(typeText16), MEMBER(typeValue4), MEMBER(typeText17) },
        { { 43, 52, 57, 59, 60, 61, 64, 67, 68, 69, 70, 73, 74, 75 }, MEMBER(typeValue1), kNone,
          kNone },
        { { 44, 45 }, MEMBER(typeText18), MEMBER(typeText19), kNone },
        { { 47 }, MEMBER(typeText20), kNone, kNone },
        { { 49 }, MEMBER(typeText16), kNone, kNone },
        { { 51 }, MEMBER(typeValue3), kVideoRotate, kAtlist },
        { { 54 }, kNone, MEMBER(typeText20), kNone },
        { { 58 }, MEMBER(typeValue3), MEMBER(typeText20), kVideoRotate },
        { { 62 }, MEMBER(rowText), kVideoRotate, kNone },
        { { 66 }, MEMBER(typeText13), MEMBER(typeText14), kVideoRotate },
        { { 72 }, MEMBER(typeText5), kNone, kNone },
    };
    // None of these types appears in the rows, so the order of the put calls does not matter; a
    // type listed twice would take the later one.
    put(layout, range(8, 11), kNone, MEMBER(typeText7), kNone);
    put(layout, range(30, 37), kNone, MEMBER(typeText7), kNone);
    for (const LayoutRow &row : rows)
        put(layout, row);
    return layout;
}

// The members a stored row is read back into; types not listed read no
// typed column.
Layout makeReadSide()
{
    Layout layout;
    // Not a mirror of the write table. Type 41 appears only here, because recallMessageBySequence
    // gives that type to rows already stored. Types 62 and 66 to 70 have no row, so readSide's
    // fallback answers for them.
    const LayoutRow rows[] = {
        { { 0 }, MEMBER(typeText16), MEMBER(typeValue2), MEMBER(typeText17) },
        { { 1, 14, 17, 63 }, MEMBER(typeText13), MEMBER(typeText14), MEMBER(typeText5) },
        { { 2 }, MEMBER(typeText1), MEMBER(typeText2), kNone },
        { { 3 }, MEMBER(typeText3), MEMBER(typeText7), MEMBER(typeText5) },
        { { 4 }, MEMBER(typeText3), MEMBER(typeText4), MEMBER(typeText5) },
        { { 5, 40 }, MEMBER(typeText10), MEMBER(typeText9), MEMBER(typeText8) },
        { { 13, 21 }, MEMBER(typeText11), MEMBER(typeText12), MEMBER(typeText5) },
        { { 20 }, MEMBER(typeText15), kNone, kNone },
        { { 38, 39 }, MEMBER(typeText16), MEMBER(typeValue4), MEMBER(typeText17) },
        { { 41, 49 }, MEMBER(typeText16), kNone, kNone },
        { { 43, 52, 57, 59, 60, 61, 64, 73, 74, 75 }, MEMBER(typeValue1), kNone, kNone },
        { { 44, 45 }, MEMBER(typeText18), MEMBER(typeText19), kNone },
        { { 47 }, MEMBER(typeText20), kNone, kNone },
        { { 51 }, MEMBER(typeValue3), MEMBER(typeText20), kAtlist },
        { { 54, 58 }, MEMBER(typeValue3), MEMBER(typeText20), kNone },
        { { 72 }, MEMBER(typeText5), kNone, kNone },
    };
    put(layout, range(8, 11), kNone, MEMBER(typeText7), kNone);
    put(layout, range(30, 37), kNone, MEMBER(typeText7), kNone);
    for (const LayoutRow &row : rows)
        put(layout, row);
    // Each of these types already has a row above; operator[] would otherwise add an entry with
    // empty extension columns.
    for (int type : { 1, 3, 13, 14, 17, 21, 63 })
        layout[type].videoRotate = kVideoRotate;
    // Type 4 is written from typeText6, so the column goes back there.
    layout[4].videoRotate = kTypeText6;
    return layout;
}

// Returns a reference to one of its arguments, so both the table and the fallback must outlive the
// call; the callers pass statics. constFind adds no entry for an unknown type, as operator[]
// would.
const DBMessageTypedColumns &lookUp(const Layout &layout, int messageType,
                                    const DBMessageTypedColumns &other)
{
    const auto found = layout.constFind(messageType);
    return found == layout.constEnd() ? other : *found;
}

// Every type's write side with its videoRotate and atlist rules applied.
Layout completeWriteSide()
{
    Layout layout = makeWriteSide();
    // Visits only types that have an entry. The rest get their videoRotate and atlist from the
    // fallback in writeSide, which has to state the same defaults.
    for (auto it = layout.begin(); it != layout.end(); ++it) {
        const int type = it.key();
        const bool payloadRotate = type == 1 || type == 14 || type == 17 || type == 72;
        it->videoRotate = payloadRotate ? kVideoRotate : kTypeText6;
        it->atlist = type == 51 ? kNone : (type == 4 ? kAtlistAlt : kAtlist);
    }
    return layout;
}

// The agent store's write side: the chat tables' with its own differences.
Layout completeAgentWriteSide()
{
    // Starts from the finished chat-table layout and overrides it, so a change in makeWriteSide
    // reaches the agent store too, except where the rules below replace it.
    Layout layout = completeWriteSide();
    for (auto it = layout.begin(); it != layout.end(); ++it) {
        const int type = it.key();
        // Type 49, for example, stores typeText16 in extension1 on the chat side and an empty
        // value here.
        if (type > 47 || type == 63) {
            it->extension1 = kNone;
            it->extension2 = kNone;
            it->extension3 = kNone;
        }
        if (type == 38 || type == 39)
            it->extension2 = kNone;
        // Set again for every type because two differ from the chat side: 72 returns to typeText6,
        // and 51 gets its atlist column back now that its extension3 is cleared.
        const bool payloadRotate = type == 1 || type == 14 || type == 17;
        it->videoRotate = payloadRotate ? kVideoRotate : kTypeText6;
        it->atlist = type == 4 ? kAtlistAlt : kAtlist;
    }
    return layout;
}

Layout completeReadSide()
{
    Layout layout = makeReadSide();
    // videoRotate is left as makeReadSide set it, so a type without a rule there reads nothing
    // from that column.
    for (auto it = layout.begin(); it != layout.end(); ++it)
        it->atlist = it.key() == 4 ? kAtlistAlt : kAtlist;
    return layout;
}

// Prints the columns in a fixed order, extensions first, then videoRotate and atlist. Type 2 on
// the write side gives "typeText1 typeText2 - typeText6 atlist".
QString describeColumns(const DBMessageTypedColumns &columns)
{
    const auto name = [](const DBMessageMember &member) {
        return member.isNone() ? QStringLiteral("-") : QString::fromLatin1(member.name());
    };
    return QStringList { name(columns.extension1), name(columns.extension2),
                         name(columns.extension3), name(columns.videoRotate),
                         name(columns.atlist) }
        .join(QLatin1Char(' '));
}

#undef MEMBER

} // namespace

const DBMessageTypedColumns &DBMessageLayout::writeSide(int messageType)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Initialization of a local static is thread-safe in C++.
    static const Layout layout = completeWriteSide();
    static const DBMessageTypedColumns other { kNone, kNone, kNone, kTypeText6, kAtlist };
    return lookUp(layout, messageType, other);
}

const DBMessageTypedColumns &DBMessageLayout::readSide(int messageType)
{
    static const Layout layout = completeReadSide();
    // Differs from the write fallback in videoRotate: a type without an entry is written from
    // typeText6, but that column is not read back.
    static const DBMessageTypedColumns other { kNone, kNone, kNone, kNone, kAtlist };
    return lookUp(layout, messageType, other);
}

const DBMessageTypedColumns &DBMessageLayout::agentWriteSide(int messageType)
{
    static const Layout layout = completeAgentWriteSide();
    static const DBMessageTypedColumns other { kNone, kNone, kNone, kTypeText6, kAtlist };
    return lookUp(layout, messageType, other);
}

// Starts with a space so that it can follow a table name. The 25 columns are matched to
// insertValues purely by position, so adding or moving one means changing both.
const QString DBMessageLayout::kInsertColumns = QStringLiteral(
        " (id, jid, unique_jid, sender, time, content,true_content, message_flag,\t\t\t\t\t"
        "title_color, message_type, extension1, extension2, extension3,videoRotate, messageid, "
        "receivetime, readed, senderJid,ztime,msgStatus,burnFlag,atlist,sequenceId, picSubDir, "
        "bIsSecurity)\t\t\t\t\tVALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?)");

QVariantList DBMessageLayout::insertValues(const DBMessageSave &record,
                                           const DBMessageTypedColumns &typed)
{
    // A text member as bound: never NULL, so an empty key matches an empty one.
    const auto text = [](const QString &value) -> QVariant { return DBSql::nonNull(value); };
    // message_type and readed are bound as they are, the security flag goes through
    // DBRowValue::flag, and the other values are bound as text. The typed columns come from the
    // layout the caller picked, which lets chat and agent stores share this list.
    return { text(record.id),
             text(record.jid),
             text(record.unique_jid),
             text(record.sender),
             text(record.time),
             text(record.content),
             text(record.true_content),
             text(record.message_flag),
             text(record.title_color),
             record.message_type,
             text(typed.extension1.textOf(record)),
             text(typed.extension2.textOf(record)),
             text(typed.extension3.textOf(record)),
             text(typed.videoRotate.textOf(record)),
             text(record.messageid),
             text(record.receivetime),
             record.readed,
             text(record.senderJid),
             text(record.ztime),
             text(record.msgStatus),
             text(record.burnFlag),
             text(typed.atlist.textOf(record)),
             text(record.sequenceId),
             text(record.picSubDir),
             DBRowValue::flag(record.bIsSecurity) };
}

// One line per type with the chat tables' write side and the read side; the agent layout is not
// included. An empty list gives empty text.
QString DBMessageLayout::describe(const QList<int> &types)
{
    QString text;
    for (int type : types)
        text += QStringLiteral("%1 write: %2 | read: %3\n")
                    .arg(type)
                    .arg(describeColumns(writeSide(type)), describeColumns(readSide(type)));
    return text;
}

// Indexes the two keys by which the update methods find rows, messageid and sequenceId, and also
// ztime. The statement results are not reported.
void DBMessageLayout::createIndexes(const QSqlDatabase &db, const QString &bareTable)
{
    // The suffix is joined to the bare name before quoting; an already quoted name would leave it
    // outside the quotes. A table t gets t_index1, t_index_time and t_index_sequenceId.
    const auto createIndex = [&](const QString &suffix) {
        return QStringLiteral("CREATE INDEX ") + DBSql::quoteIdentifier(bareTable + suffix)
            + QStringLiteral(" on ") + DBSql::quoteIdentifier(bareTable);
    };
    DBSql::run(db, createIndex(QStringLiteral("_index1")) + QStringLiteral("(messageid)"));
    DBSql::run(db, createIndex(QStringLiteral("_index_time")) + QStringLiteral("(ztime)"));
    DBSql::run(db,
               createIndex(QStringLiteral("_index_sequenceId")) + QStringLiteral("(sequenceId)"));
}
