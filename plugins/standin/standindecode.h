#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class BaseEvent;

// The payload layouts the stand-ins and the tests decode: per event code the
// arguments in order, the record types among them and who frees those records.
// Codes without a row are recorded as raw bytes only.
namespace StandinDecode {

enum class Arg { String, Int, Bool, Int64, StringList, Bytes, Record, StringMap };

// Who frees a record copy the payload addresses.
enum class Owner {
    Receiver, // the receiver, as a rule
    Sender, // the sender, when dispatch returns (5060, 5062)
    Caller, // an address the caller passed in; nobody here (4344, 4348, 4349)
};

struct ArgSpec
{
    Arg kind;
    const char *record = nullptr; // record type name for Arg::Record
};

struct CodeSignature
{
    int code;
    QList<ArgSpec> args;
    Owner owner = Owner::Receiver;
    // A record reply the plug-in keeps and frees itself (4748).
    bool replyKept = false;
};

// The row of `code`; where a code means different things to the main program
// and to a plug-in, the main program's.
const CodeSignature *signatureOf(int code);
// The row of `code` travelling to the main program or to a plug-in.
const CodeSignature *signatureOf(int code, bool toMain);

// A record that travels by address; `name` is the type's name as the tables
// and the fixture write it.
struct RecordKind
{
    const char *name;
    void (*destroy)(void *record);
    void *(*create)(const QJsonObject &fields);
    QJsonObject (*describe)(const void *record);
};

const RecordKind *recordKind(const QString &name);

// A record address found in a payload.
struct RecordRef
{
    const RecordKind *kind;
    qint64 address;
};

// The payload's arguments as JSON objects {"type", "value"} (a record: "record",
// "address" as decimal text and its identifying "fields"). Record addresses
// other than 0 are listed in *records. *ok is false when the payload ends early.
QJsonArray decodePayload(int code, const QByteArray &payload, QList<RecordRef> *records = nullptr,
                         bool *ok = nullptr);
QJsonArray decodePayload(const CodeSignature *signature, const QByteArray &payload,
                         QList<RecordRef> *records = nullptr, bool *ok = nullptr);

// One received event as JSON: code, source, target, flag, async, values (as
// decimal texts), the raw payload in hex, and "args" when the code has a row.
QJsonObject describeEvent(const BaseEvent &event, QList<RecordRef> *records = nullptr);

QString addressText(qint64 address);

// Frees the records a receiver owns by `signature` (no row: all of them) and
// returns their addresses as texts.
QJsonArray freeReceived(const CodeSignature *signature, const QList<RecordRef> &records);

} // namespace StandinDecode
