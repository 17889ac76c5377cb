/*
 * Loads a JSON file of prepared HTTP replies and push events into memory, and tells whether a
 * request fits one of the routes. load() reads and parses the file, has FakePushFeed::check judge
 * each push, and passes each route to readRoute(), which fills a Route and answers with an error
 * text, empty on success. The first problem ends the load, and its text, with the file name and
 * the index of the entry, is kept for errorString(). Route::matches() then works on the loaded
 * data alone, splitting the request's body and query with formFields().
 */
#include "replyfile.h"

#include "fakepushfeed.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

namespace {

// Applies to the replies file and to each body file separately; a file of exactly 67108864 bytes
// still passes, as the comparison is a strict one.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
// Ten minutes, 600000 ms, itself still allowed. The error text prints this constant, so the two
// cannot drift apart.
constexpr int kMaxDelayMs = 10 * 60 * 1000;

// Used for method and header names: "X-Id" passes, "X Id", "X:Id" and an empty text do not.
bool isToken(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // The range test comes first because isLetterOrNumber() also accepts letters such as "é".
        // With ASCII guaranteed here, the callers' toLatin1() loses nothing.
        if (c.unicode() > 0x7e
            || !(c.isLetterOrNumber() || QStringLiteral("!#$%&'*+-.^_`|~").contains(c)))
            return false;
    }
    return true;
}

// In HTTP a line break ends a header field, so a value holding one would spill into a further
// header. An empty text passes.
bool isFieldValue(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QChar(0));
}

// Fills `bytes` only on success and `error` only on failure, so a caller looks at `error` just
// when false comes back.
bool readAll(const QString &fileName, QByteArray *bytes, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // Checked before reading, so that an oversized file is refused without being held in memory.
    if (file.size() > kMaxFileBytes) {
        *error = QStringLiteral("larger than 64 MiB");
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// Reads one route; on error returns the message (without the route's name).
QString readRoute(const QJsonObject &object, const QString &folder, ReplyFile::Route *route)
{
    static const QSet<QString> known { QStringLiteral("host"),    QStringLiteral("path"),
                                       QStringLiteral("method"),  QStringLiteral("status"),
                                       QStringLiteral("headers"), QStringLiteral("cookies"),
                                       QStringLiteral("body"),    QStringLiteral("bodyFile"),
                                       QStringLiteral("delay"),   QStringLiteral("form") };
    // Runs before any value is read, so a misspelt key such as "stauts" is reported instead of
    // leaving a default in force. A new key must be added to the set above as well as read below.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            return QStringLiteral("unknown key \"%1\"").arg(it.key());
    }

    // An absent key gives an undefined value, for which isString() is false, so a missing host and
    // one of a wrong type end in the same message.
    const QJsonValue host = object.value(QLatin1String("host"));
    if (!host.isString() || host.toString().isEmpty() || host.toString().contains(QLatin1Char('/'))
        || host.toString().contains(QLatin1Char(' ')))
        return QStringLiteral("\"host\" must be a host name");
    // Host names ignore case; in lower case "API.Test" and "api.test" also give the same key in
    // the duplicate check of load().
    route->host = host.toString().toLower();

    // A query is refused here because query fields are conditions of "form", compared decoded and
    // in any order. The path keeps its case.
    const QJsonValue path = object.value(QLatin1String("path"));
    if (!path.isString() || !path.toString().startsWith(QLatin1Char('/'))
        || path.toString().contains(QLatin1Char('?')) || path.toString().contains(QLatin1Char(' ')))
        return QStringLiteral("\"path\" must be a path starting with \"/\", without query");
    route->path = path.toString();

    if (object.contains(QLatin1String("method"))) {
        const QJsonValue method = object.value(QLatin1String("method"));
        if (!method.isString() || !isToken(method.toString()))
            return QStringLiteral("\"method\" must be a method name such as \"POST\"");
        // matches() compares the bytes exactly, so "post" in the file has to become "POST" here.
        // Without the key the method stays empty, which means any.
        route->method = method.toString().toUpper().toLatin1();
    }

    if (object.contains(QLatin1String("status"))) {
        const QJsonValue status = object.value(QLatin1String("status"));
        const double value = status.toDouble(-1);
        // The comparison with int(value) refuses fractions: 200.5 differs from 200. 100 and 599
        // are the last values allowed on either side.
        if (!status.isDouble() || value != int(value) || value < 100 || value > 599)
            return QStringLiteral("\"status\" must be an integer from 100 to 599");
        route->reply.status = int(value);
    }

    if (object.contains(QLatin1String("headers"))) {
        const QJsonValue headers = object.value(QLatin1String("headers"));
        if (!headers.isObject())
            return QStringLiteral("\"headers\" must be an object of names and texts");
        const QJsonObject fields = headers.toObject();
        // A JSON object is walked in the order of its sorted names, so headers are added in that
        // order and not as written in the file.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (!isToken(it.key()) || !it.value().isString()
                || !isFieldValue(it.value().toString()))
                return QStringLiteral("header \"%1\" must be a name with a one-line text")
                    .arg(it.key());
            route->reply.addHeader(it.key().toLatin1(), it.value().toString().toUtf8());
        }
    }

    if (object.contains(QLatin1String("cookies"))) {
        const QJsonValue cookies = object.value(QLatin1String("cookies"));
        if (!cookies.isArray())
            return QStringLiteral("\"cookies\" must be an array of Set-Cookie texts");
        // Cookies have an array of their own because a reply may carry several Set-Cookie fields,
        // while an object holds a name only once.
        for (const QJsonValue &cookie : cookies.toArray()) {
            if (!cookie.isString() || !cookie.toString().contains(QLatin1Char('='))
                || !isFieldValue(cookie.toString()))
                return QStringLiteral("\"cookies\" must be an array of Set-Cookie texts");
            route->reply.addCookie(cookie.toString().toUtf8());
        }
    }

    // Presence counts, not the value: "body": null is a body here, excludes "bodyFile", and then
    // fails the type check below.
    const bool hasBody = object.contains(QLatin1String("body"));
    if (hasBody && object.contains(QLatin1String("bodyFile")))
        return QStringLiteral("\"body\" and \"bodyFile\" exclude each other");
    if (hasBody) {
        const QJsonValue body = object.value(QLatin1String("body"));
        // A text is taken as it stands, in UTF-8. An object or array is written anew, without
        // blanks and with sorted names: { "b": 1, "a": 2 } becomes {"a":2,"b":1}. A reply that
        // needs exact bytes has to use a text or "bodyFile".
        if (body.isString())
            route->reply.body = body.toString().toUtf8();
        else if (body.isObject())
            route->reply.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        else if (body.isArray())
            route->reply.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
        else
            return QStringLiteral("\"body\" must be a text, an object or an array");
    }
    if (object.contains(QLatin1String("bodyFile"))) {
        const QJsonValue bodyFile = object.value(QLatin1String("bodyFile"));
        if (!bodyFile.isString() || bodyFile.toString().isEmpty())
            return QStringLiteral("\"bodyFile\" must be a file name");
        // `folder` is absolute, so a relative name does not depend on the working directory:
        // "x.json" beside /srv/replies/all.json is /srv/replies/x.json.
        const QString name = QFileInfo(bodyFile.toString()).isAbsolute()
            ? bodyFile.toString()
            : folder + QLatin1Char('/') + bodyFile.toString();
        QString error;
        // The content is read once, into the reply itself; a later change to the body file shows
        // only after another load().
        if (!readAll(name, &route->reply.body, &error))
            return QStringLiteral("cannot read body file %1: %2").arg(name, error);
    }

    if (object.contains(QLatin1String("form"))) {
        const QJsonValue form = object.value(QLatin1String("form"));
        // An empty object is refused because an empty field list means "no condition" to
        // matches(), and the route would then answer requests with any form.
        if (!form.isObject() || form.toObject().isEmpty())
            return QStringLiteral("\"form\" must be an object of field names and texts");
        const QJsonObject fields = form.toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (!it.value().isString())
                return QStringLiteral("form field \"%1\" must be a text").arg(it.key());
            // Fields arrive sorted by name, so two routes listing the same fields in a different
            // order still give equal keys in load().
            route->form.append({ it.key(), it.value().toString() });
        }
    }

    if (object.contains(QLatin1String("delay"))) {
        const QJsonValue delay = object.value(QLatin1String("delay"));
        const double value = delay.toDouble(-1);
        if (!delay.isDouble() || value != int(value) || value < 0 || value > kMaxDelayMs)
            return QStringLiteral("\"delay\" must be milliseconds from 0 to %1").arg(kMaxDelayMs);
        route->reply.delayMs = int(value);
    }
    // The empty text is the sign of success that load() tests for.
    return QString();
}

// The decoded name=value pairs of a form text ("+" stays a plus, as the
// program's clients encode a blank as "%20").
QList<QPair<QString, QString>> formFields(const QByteArray &text)
{
    QList<QPair<QString, QString>> fields;
    // Split before decoding, so that an encoded "%26" or "%3D" stays part of its name or value.
    // "a=1&&b&c=x=y%20z" gives (a, 1), (b, empty) and (c, "x=y z").
    for (const QByteArray &pair : text.split('&')) {
        // An empty text still splits into one empty piece; skipping it makes an empty body or
        // query yield no fields.
        if (pair.isEmpty())
            continue;
        // Only the first "=" separates; later ones belong to the value. Without any, the whole
        // piece is the name.
        const int equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        fields.append({ QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value) });
    }
    return fields;
}

} // namespace

// Host and path are not compared here, so the caller has to pick routes by those first.
bool ReplyFile::Route::matches(const FakeRequest &request) const
{
    if (!method.isEmpty() && method != request.method)
        return false;
    // A route without form fields fits whatever the request holds. As routes are tried in file
    // order, it belongs after those with a form for the same host and path.
    if (form.isEmpty())
        return true;
    // Body and query are merged, so a required field may come from either, and one condition can
    // be met by the body while another is met by the query.
    const QList<QPair<QString, QString>> fields
        = formFields(request.body) + formFields(request.query.toUtf8());
    // Each required pair must occur with both name and value equal. Extra fields do no harm, and
    // of a repeated field one fitting value is enough: "a=2&a=1" meets a = 1.
    for (const auto &field : form) {
        if (!fields.contains(field))
            return false;
    }
    return true;
}

// Starts afresh on each call, so routes from an earlier file never mix with new ones. Returns
// false at the first problem, with the text in m_error.
bool ReplyFile::load(const QString &fileName)
{
    m_routes.clear();
    m_pushes.clear();
    m_error.clear();
    QByteArray bytes;
    QString error;
    if (!readAll(fileName, &bytes, &error)) {
        m_error = QStringLiteral("%1: cannot read: %2").arg(fileName, error);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        m_error = QStringLiteral("%1: not JSON: %2 at offset %3")
                      .arg(fileName, parseError.errorString())
                      .arg(parseError.offset);
        return false;
    }
    // For a document that is an array this is merely an empty object, so it may be taken before
    // isObject() is tested.
    const QJsonObject top = document.object();
    const bool withPushes = top.contains(QLatin1String("pushes"));
    // The exact count is what refuses foreign keys: { "routes": [], "x": 1 } has two keys where,
    // without "pushes", one is expected.
    if (!document.isObject() || top.size() != (withPushes ? 2 : 1)
        || !top.value(QLatin1String("routes")).isArray()
        || (withPushes && !top.value(QLatin1String("pushes")).isArray())) {
        m_error = QStringLiteral("%1: must be an object holding only \"routes\", an array, "
                                 "and \"pushes\", an array")
                      .arg(fileName);
        return false;
    }
    // Without "pushes" this is an empty array and the loop does not run.
    const QJsonArray pushes = top.value(QLatin1String("pushes")).toArray();
    for (int i = 0; i < pushes.size(); ++i) {
        QString problem;
        // For an entry that is no object check() is not called and `problem` stays empty, which is
        // how the message below tells the two cases apart.
        if (!pushes.at(i).isObject() || !FakePushFeed::check(pushes.at(i).toObject(), &problem)) {
            m_error = QStringLiteral("%1: pushes[%2]: %3")
                          .arg(fileName)
                          .arg(i)
                          .arg(problem.isEmpty() ? QStringLiteral("must be an object") : problem);
            m_pushes.clear();
            return false;
        }
        m_pushes.append(pushes.at(i).toObject());
    }

    const QString folder = QFileInfo(fileName).absolutePath();
    const QJsonArray routes = top.value(QLatin1String("routes")).toArray();
    QSet<QString> seen;
    for (int i = 0; i < routes.size(); ++i) {
        Route route;
        // On an error the route may be half filled; it is dropped below, since the problem is
        // tested before the key matters.
        const QString problem = routes.at(i).isObject()
            ? readRoute(routes.at(i).toObject(), folder, &route)
            : QStringLiteral("must be an object");
        // Identity of a route, for example "POST api.test/x" followed by a line "a=1" for each
        // form field. Neither method nor host can hold a blank, so the parts stay distinct. A
        // route for any method starts with the blank and so does not clash with a "POST" route for
        // the same path.
        QString key
            = QString::fromLatin1(route.method) + QLatin1Char(' ') + route.host + route.path;
        for (const auto &field : route.form)
            key += QLatin1Char('\n') + field.first + QLatin1Char('=') + field.second;
        if (!problem.isEmpty() || seen.contains(key)) {
            m_error = QStringLiteral("%1: routes[%2]: %3")
                          .arg(fileName)
                          .arg(i)
                          .arg(problem.isEmpty() ? QStringLiteral("repeats an earlier route")
                                                 : problem);
            m_routes.clear();
            return false;
        }
        seen.insert(key);
        // Appended in file order, which is the order routes are tried in.
        m_routes.append(route);
    }
    return true;
}
