#pragma once

#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>

#include <json/value.h>

#include <optional>

class BusinessErrorRecord;
class CPassportLoginServer;
class CHttpSession;
class QObject;
class QTimer;
class HttpMonitorRecord;
class HttpReplyReader;
class QNetworkRequest;
class QUrl;

// The few steps every API client repeats around its one request: the form
// request, the timing sample of the reply, and the two monitor reports.
namespace HttpClientSupport {

// A request for `url` with the content type "application/x-www-form-urlencoded".
QNetworkRequest formRequest(const QUrl &url);

// Milliseconds since the epoch.
qint64 nowMs();

// Fills the sample from a read reply: both durations since `startMs`, the
// body's size, the status (empty when there was none) and, after a network
// error, its number and text.
void fillSample(HttpMonitorRecord *sample, qint64 startMs, const HttpReplyReader &reader);

// Hands the sample to the monitor and clears its error fields.
void reportSample(HttpMonitorRecord *sample);

// Sets the error tag and detail and hands the record to the monitor.
void reportBusinessError(BusinessErrorRecord *record, const QString &errorCode,
                         const QString &detail);

// A field of a form body. Every value is sent percent-encoded once, as
// percentEncoded() writes it, so "+", "&", "=" and "%41" reach the service as
// typed. A value its caller has percent-encoded already (the password fields:
// their callers encode the RSA ciphertext's Base64 text) is marked so and is
// decoded first, so it is not encoded twice; Base64 text holds no "%", so such
// a value arrives the same whether its caller encoded it or not.
struct FormField
{
    QString key;
    QString value;
    bool callerEncoded = false;
};
using FormFields = QList<FormField>;
// A field whose value its caller has percent-encoded.
FormField callerEncodedField(const QString &key, const QString &value);
// "key=value" of every field in order, joined by "&", each encoded once.
QString formBody(const FormFields &fields);

// The form request of the account clients: the request for `url` decorated
// by the application context, its body formBody(fields), posted on a new
// session owned by `client`, which it returns. Logs the URL and the body with
// its secret fields masked at INFO under `location`, each line after
// "User: <current user id> " unless `withUser` is false.
CHttpSession *postForm(QObject *client, const QString &url, const FormFields &fields,
                       const QString &location, bool withUser = true);

// A form value: its UTF-8 bytes percent-encoded.
QString percentEncoded(const QString &value);

// The start of a guarded client's reply slot: stops its guard timer. A reply
// the client's own time-out aborted (`timedOut`, already answered) is only
// freed: no value. Otherwise the reply and the client are freed after the
// slot and the reply's reader is returned.
std::optional<HttpReplyReader> takeGuardedReply(QObject *client, QTimer &guard, bool timedOut,
                                                QNetworkReply *reply);
// takeGuardedReply, with the reply logged as logFormReply does.
std::optional<HttpReplyReader> takeGuardedFormReply(QObject *client, QTimer &guard,
                                                    bool timedOut, QNetworkReply *reply,
                                                    const QString &location);

// Logs a form reply at INFO under `location`: its network error and its body
// with secret members masked.
void logFormReply(const HttpReplyReader &reader, const QString &location);
// Logs a reply whose body is the user's own data at INFO under `location`:
// its network error, HTTP status, the body's size and the service's code,
// never the body.
void logReplySummary(const HttpReplyReader &reader, qint64 code, const QString &location);

// The network error of a reply that gave no usable answer: its own, or
// UnknownContentError when the transfer itself succeeded.
QNetworkReply::NetworkError unusableReplyError(const HttpReplyReader &reader);

// The members of a reply's object read as texts (a string, number or
// boolean; missing ones empty); false when one has another type or
// `object` is neither an object nor null.
bool readTexts(const Json::Value &object, const QList<QPair<const char *, QString *>> &members);

// A JSON integer within the range of an int; false for anything else (missing,
// text, real, or a number an int cannot hold).
bool readInt(const Json::Value &value, int *number);

// Reads an answered reply's integer "code" (missing or null as 0; another
// type or beyond an int's range a failure, HttpReplyReader::resultCode) and text
// members of its "data" object (empty when "data" is missing or null); false
// when the reply is unusable or a member has a wrong type.
bool readCodeAndDataTexts(const HttpReplyReader &reader,
                          const QList<QPair<const char *, QString *>> &members, int *code);
bool readCodeAndDataText(const HttpReplyReader &reader, const char *member, int *code,
                         QString *text);

// The passport login server of the application context; null before start-up.
CPassportLoginServer *passportServer();
// Tell that server, when there is one, that the login has run out, or that
// its authentication id must be fetched again now.
void userOverdue();
void manualRefreshAuthId();

// The reply's HTTP status; 0 before one has arrived.
int statusOf(QNetworkReply *reply);
// The monitor logger's user value for a record's "KE" field; empty without one.
QString monitorUserValue();
// No line break and no NUL: text that may go into a header or a log line.
bool isSingleLine(const QString &text);

// An object's member as text: a string as it is, a number in decimal, a
// boolean as "true"/"false"; missing, null or another type reads empty.
QString memberText(const Json::Value &object, const char *key);

} // namespace HttpClientSupport
