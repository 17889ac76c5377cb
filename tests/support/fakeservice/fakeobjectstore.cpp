/*
 * Plays a file service for tests: a centre that hands out upload tickets and download addresses,
 * and a storage host that takes and serves the bytes. An upload starts with a ticket, whose
 * request id the storage request must carry; the stored object's id is then tied to that ticket,
 * and the centre can answer questions about it. Downloads go through signed, expiring URLs that
 * objectGet() checks again. Objects are files in one folder, while tickets, part names and
 * settings live in memory under one mutex, which is not held during file access. install()
 * connects all this to a FakeService.
 */
#include "fakeobjectstore.h"

#include "fakeservice.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace {

const char kAccessKeyId[] = "FAKEACCESSKEY";

// "a=b&c=d" with each name and value percent-decoded.
QHash<QString, QString> formOf(const QByteArray &text)
{
    // Splitting comes before decoding, so an encoded "&" or "=" stays part of its value. A name
    // without "=" gets an empty value and a repeated name keeps the last one: "a=1&b&a=2" gives
    // a=2 and an empty b. A "+" is not turned into a space.
    QHash<QString, QString> fields;
    for (const QByteArray &pair : text.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

QHash<QString, QString> fieldsOf(const FakeRequest &request)
{
    QHash<QString, QString> fields = formOf(request.query.toLatin1());
    // A field in a POST body wins over one of the same name in the query.
    if (request.method == "POST") {
        const QHash<QString, QString> body = formOf(request.body);
        for (auto it = body.cbegin(); it != body.cend(); ++it)
            fields.insert(it.key(), it.value());
    }
    return fields;
}

FakeReply jsonReply(const QByteArray &json)
{
    return FakeReply::json(json);
}

FakeReply status(int code, const QByteArray &text)
{
    return FakeReply().setStatus(code).setBody(text + '\n').addHeader("Content-Type", "text/plain");
}

QByteArray quoted(const QString &text)
{
    // Quotes and backslashes get a backslash before them, as they would otherwise end or alter the
    // JSON string.
    QByteArray out = "\"";
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += '\\';
        out += QString(c).toUtf8();
    }
    return out + '"';
}

// The bytes of the first part of a multipart body and its file name; false
// when the body is not one.
bool firstPart(const FakeRequest &request, QByteArray *bytes, QString *fileName)
{
    const QByteArray type = request.header("Content-Type");
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("boundary=\"?([^\";]+)\"?"))
              .match(QString::fromLatin1(type));
    if (!type.startsWith("multipart/form-data") || !match.hasMatch())
        return false;
    // In the body each delimiter line is the boundary from the header with two dashes in front.
    const QByteArray boundary = "--" + match.captured(1).toLatin1();
    const QByteArray &body = request.body;
    const int start = body.indexOf(boundary);
    if (start < 0)
        return false;
    // When no line end follows, indexOf() gives -1 and headStart becomes 1, which the check for
    // less than 2 below catches.
    const int headStart = body.indexOf("\r\n", start) + 2;
    const int headEnd = body.indexOf("\r\n\r\n", headStart);
    if (headStart < 2 || headEnd < 0)
        return false;
    const QByteArray head = body.mid(headStart, headEnd - headStart);
    const int dataStart = headEnd + 4;
    // The line break before the next delimiter belongs to the delimiter, not to the data, so a
    // file that itself ends in a line break keeps it.
    const int dataEnd = body.indexOf("\r\n" + boundary, dataStart);
    if (dataEnd < 0)
        return false;
    *bytes = body.mid(dataStart, dataEnd - dataStart);
    const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("filename=\"([^\"]*)\""))
                                             .match(QString::fromUtf8(head));
    *fileName = name.hasMatch() ? name.captured(1) : QString();
    return true;
}

} // namespace

FakeObjectStore::FakeObjectStore(const QString &folder, const QString &centreHost,
                                 const QString &storageHost)
    : m_folder(folder)
    , m_centreHosts { centreHost.toLower() }
    , m_storageHost(storageHost.toLower())
{
    QDir().mkpath(folder);
    // Four 64-bit words make a 32-byte signing key, drawn anew for each store, so a URL signed by
    // one store is refused by another.
    for (int i = 0; i < 4; ++i) {
        const quint64 word = QRandomGenerator::system()->generate64();
        m_key.append(reinterpret_cast<const char *>(&word), sizeof word);
    }
}

FakeObjectStore::~FakeObjectStore() = default;

// Maps an id to a name that can stand in one folder: an id with a slash or a leading dot is
// written as hex, so "a/b" becomes "hex-612f62". An id that itself starts with "hex-" is encoded
// too, or objectIdOfFile() would decode it into something else. The empty id becomes a bare
// "hex-".
QString FakeObjectStore::objectFileName(const QString &objectId)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    if (plain.match(objectId).hasMatch() && !objectId.startsWith(QLatin1String("hex-")))
        return objectId;
    return QStringLiteral("hex-") + QString::fromLatin1(objectId.toUtf8().toHex());
}

QString FakeObjectStore::objectIdOfFile(const QString &fileName)
{
    if (fileName.startsWith(QLatin1String("hex-")))
        return QString::fromUtf8(QByteArray::fromHex(fileName.mid(4).toLatin1()));
    return fileName;
}

// Has to come before install(), which goes through the list of hosts once and sets no responders
// for hosts added later.
void FakeObjectStore::addCentreHost(const QString &host)
{
    m_centreHosts.append(host.toLower());
}

void FakeObjectStore::install(FakeService *service)
{
    auto route = [this, service](const QString &host, const QString &path,
                                 FakeReply (FakeObjectStore::*answer)(const FakeRequest &)) {
        // The responders keep a plain pointer to this store, so it must live as long as the
        // service may still call them.
        service->setResponder(host, path, [this, answer](const FakeRequest &request) {
            return (this->*answer)(request);
        });
    };
    for (const QString &centre : qAsConst(m_centreHosts)) {
        route(centre, QStringLiteral("/center/im/uploadFile.do"), &FakeObjectStore::ticket);
        route(centre, QStringLiteral("/center/im/uploadEmojiFile.do"), &FakeObjectStore::ticket);
        route(centre, QStringLiteral("/center/im/downloadObject.do"),
              &FakeObjectStore::redirectToObject);
        route(centre, QStringLiteral("/center/im/vessaCallback.do"),
              &FakeObjectStore::vessaCallback);
        route(centre, QStringLiteral("/center/im/getObjectId.do"), &FakeObjectStore::objectIdOf);
        route(centre, QStringLiteral("/center/cloud/getDownloadUrl.do"),
              &FakeObjectStore::downloadUrl);
        service->setResponder(centre, QStringLiteral("/center/cloud/dumpOfflineFile.do"),
                              [](const FakeRequest &) { return jsonReply("{\"code\":0}"); });
        service->setResponder(
            centre, QStringLiteral("/center/groupshare/share.do"),
            [this](const FakeRequest &request) {
                const QHash<QString, QString> fields = fieldsOf(request);
                // Only a finished upload can be shared. The file id is derived from the request
                // id, so "REQ7" gives "SHARE-REQ7" each time it is asked for.
                if (objectOfRequest(fields.value(QStringLiteral("requestId"))).isEmpty())
                    return jsonReply("{\"code\":404}");
                return jsonReply("{\"code\":0,\"fileId\":\"SHARE-"
                                 + fields.value(QStringLiteral("requestId")).toUtf8() + "\"}");
            });
    }
    route(m_storageHost, QStringLiteral("/vessa/upload"), &FakeObjectStore::vessaPut);
    route(m_storageHost, QStringLiteral("/zor/upload"), &FakeObjectStore::otherPost);
    route(m_storageHost, QStringLiteral("/objects"), &FakeObjectStore::objectGet);
}

// This and the three setters below change values that the answering methods read under the same
// mutex, so a test can switch behaviour between two requests of a running service.
void FakeObjectStore::setScheme(Scheme scheme)
{
    QMutexLocker lock(&m_mutex);
    m_scheme = scheme;
}

void FakeObjectStore::setNeedUpload(bool need)
{
    QMutexLocker lock(&m_mutex);
    m_needUpload = need;
}

void FakeObjectStore::setRangesHonoured(bool honoured)
{
    QMutexLocker lock(&m_mutex);
    m_rangesHonoured = honoured;
}

void FakeObjectStore::setIfRangeHonoured(bool honoured)
{
    QMutexLocker lock(&m_mutex);
    m_ifRangeHonoured = honoured;
}

QString FakeObjectStore::putObject(const QByteArray &bytes)
{
    return store(bytes, QString());
}

// Writes over an object that already has this id, which also changes the ETag objectGet() computes
// for it. An empty result means the file could not be opened or took fewer bytes than given.
QString FakeObjectStore::putObject(const QString &objectId, const QByteArray &bytes)
{
    QFile file(objectPath(objectId));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return objectId;
}

QString FakeObjectStore::store(const QByteArray &bytes, const QString &partName)
{
    QString objectId;
    {
        // The lock covers only the counter and the part name and is released before the file is
        // written.
        QMutexLocker lock(&m_mutex);
        // The counter keeps equal contents apart as separate objects, and request ids draw on it
        // too: after a first ticket "REQ1" the next object is "OBJ2-" followed by the first 12 hex
        // digits of its SHA-1.
        objectId
            = QStringLiteral("OBJ%1-%2")
                  .arg(++m_counter)
                  .arg(QString::fromLatin1(
                      QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12)));
        m_partNames.insert(objectId, partName);
    }
    return putObject(objectId, bytes);
}

bool FakeObjectStore::hasObject(const QString &objectId) const
{
    // The empty id is ruled out first, since it would otherwise map to the file name "hex-".
    return !objectId.isEmpty() && QFile::exists(objectPath(objectId));
}

QByteArray FakeObjectStore::objectBytes(const QString &objectId) const
{
    QFile file(objectPath(objectId));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString FakeObjectStore::objectPath(const QString &objectId) const
{
    return QDir(m_folder).filePath(objectFileName(objectId));
}

QString FakeObjectStore::objectSha1(const QString &objectId) const
{
    QFile file(objectPath(objectId));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Hashes from the open file, so a large object need not be held in memory as a whole.
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QStringList FakeObjectStore::objectIds() const
{
    QStringList ids;
    // The folder itself is the index: files already there when the store was created count as
    // objects, though they have no part name and no ticket.
    for (const QString &name : QDir(m_folder).entryList(QDir::Files))
        ids.append(objectIdOfFile(name));
    return ids;
}

QString FakeObjectStore::uploadedFileName(const QString &objectId) const
{
    QMutexLocker lock(&m_mutex);
    return m_partNames.value(objectId);
}

QString FakeObjectStore::objectOfRequest(const QString &requestId) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown request and one whose upload has not finished both give an empty id. The mutex is
    // taken here, so callers do not hold it.
    return m_tickets.value(requestId).objectId;
}

void FakeObjectStore::setPacing(const QString &objectId, const FakeReply &pacing)
{
    QMutexLocker lock(&m_mutex);
    // objectGet() starts from this reply but replaces its status, headers and body, so only its
    // other settings take effect.
    m_pacing.insert(objectId, pacing);
}

QByteArray FakeObjectStore::signature(const QString &objectId, qint64 expires) const
{
    // Id and expiry both go into the hashed text, so changing either one in a URL makes its
    // signature fail.
    return QMessageAuthenticationCode::hash("/objects\n" + objectId.toUtf8() + '\n'
                                                + QByteArray::number(expires),
                                            m_key, QCryptographicHash::Sha256)
        .toHex();
}

QString FakeObjectStore::signedUrl(const QString &objectId, qint64 seconds) const
{
    // At second 1000 with 60 seconds to live the URL says Expires=1060 and is still accepted
    // during second 1060. A negative value gives a URL that has already expired.
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + seconds;
    return QStringLiteral("https://") + m_storageHost + QStringLiteral("/objects?id=")
        + QString::fromLatin1(QUrl::toPercentEncoding(objectId))
        + QStringLiteral("&VESSAAccessKeyId=") + QLatin1String(kAccessKeyId)
        + QStringLiteral("&Expires=") + QString::number(expires) + QStringLiteral("&Signature=")
        + QString::fromLatin1(signature(objectId, expires));
}

// Answers a request for an upload ticket in the form the current scheme calls for. The ticket is
// entered even when needUpload is false, so an upload with it would still be accepted.
FakeReply FakeObjectStore::ticket(const FakeRequest &request)
{
    const QHash<QString, QString> fields = fieldsOf(request);
    if (fields.value(QStringLiteral("fileName")).isEmpty()
        || fields.value(QStringLiteral("fileType")).isEmpty())
        return jsonReply("{\"code\":400}");
    QMutexLocker lock(&m_mutex);
    const QByteArray need = m_needUpload ? "\"true\"" : "\"false\"";
    // Builds the start of the answer and closes only the inner "data" object; each branch below
    // adds its own fields and the last brace. needUpload is sent as a string, isVessa as a real
    // boolean.
    const auto head = [&need](const QString &requestId) {
        return "{\"code\":0,\"requestId\":" + quoted(requestId) + ",\"data\":{\"needUpload\":"
            + need + ",\"requestId\":" + quoted(requestId) + "}";
    };
    if (m_scheme == Scheme::Vessa) {
        const VessaUpload upload = addVessaTicket();
        return jsonReply(head(upload.requestId) + ",\"isVessa\":true,\"url\":" + quoted(upload.url)
                         + ",\"authorization\":" + quoted(upload.authorization)
                         + ",\"date\":" + quoted(upload.date) + '}');
    }
    // This scheme's upload address carries no request id; the client has to put it into
    // req_params, where otherPost() looks for it.
    const QString requestId = QStringLiteral("REQ%1").arg(++m_counter);
    Ticket ticket;
    ticket.scheme = Scheme::Other;
    ticket.accessKeyId = QLatin1String(kAccessKeyId);
    m_tickets.insert(requestId, ticket);
    return jsonReply(
        head(requestId) + ",\"isVessa\":false,\"url\":"
        + quoted(QStringLiteral("https://%1/zor/upload").arg(m_storageHost))
        + ",\"zavAccessKeyId\":" + quoted(ticket.accessKeyId) + ",\"callbackuri\":"
        + quoted(QStringLiteral("http://%1/center/im/zorCallback.do").arg(m_centreHosts.first()))
        + '}');
}

// Gives a test a ticket directly, without a request to the centre and whatever scheme is set.
FakeObjectStore::VessaUpload FakeObjectStore::openVessaUpload()
{
    QMutexLocker lock(&m_mutex);
    return addVessaTicket();
}

// The caller must hold the mutex, as this changes the counter and the tickets without locking.
FakeObjectStore::VessaUpload FakeObjectStore::addVessaTicket()
{
    const QString requestId = QStringLiteral("REQ%1").arg(++m_counter);
    Ticket ticket;
    ticket.scheme = Scheme::Vessa;
    // The authorization ends in the request id and so differs for each ticket. It is kept together
    // with the date because vessaPut() compares both headers with these exact texts.
    ticket.authorization = QStringLiteral("VESSA %1:%2").arg(kAccessKeyId, requestId);
    ticket.date = QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date);
    m_tickets.insert(requestId, ticket);
    return { requestId,
             QStringLiteral("https://%1/vessa/upload?requestId=%2").arg(m_storageHost, requestId),
             ticket.authorization, ticket.date };
}

// Finds the object by its id, then by the upload's request id, and last takes the request id for
// an object id. Whether the object exists is not checked here: the redirect is sent in any case,
// and the 404 comes from objectGet() when the client follows it.
FakeReply FakeObjectStore::redirectToObject(const FakeRequest &request)
{
    const QHash<QString, QString> fields = fieldsOf(request);
    QString objectId = fields.value(QStringLiteral("objectId"));
    if (objectId.isEmpty()) {
        const QString requestId = fields.value(QStringLiteral("requestId"));
        objectId = objectOfRequest(requestId);
        if (objectId.isEmpty())
            objectId = requestId; // a stored object named by its id
    }
    return FakeReply().setStatus(302).addHeader("Location", signedUrl(objectId).toUtf8());
}

FakeReply FakeObjectStore::vessaCallback(const FakeRequest &request)
{
    const QHash<QString, QString> fields = fieldsOf(request);
    const QString objectId = fields.value(QStringLiteral("objectId"));
    QMutexLocker lock(&m_mutex);
    const auto it = m_tickets.constFind(fields.value(QStringLiteral("requestId")));
    // The client must name the object that vessaPut() tied to this request. The check changes
    // nothing, so the callback may be repeated.
    if (it == m_tickets.cend() || it->objectId != objectId)
        return jsonReply("{\"code\":404,\"msg\":\"unknown upload\"}");
    return jsonReply("{\"code\":0}");
}

FakeReply FakeObjectStore::objectIdOf(const FakeRequest &request)
{
    const QString objectId = objectOfRequest(fieldsOf(request).value(QStringLiteral("requestId")));
    if (objectId.isEmpty())
        return jsonReply("{\"code\":404}");
    return jsonReply("{\"code\":0,\"objectId\":" + quoted(objectId) + '}');
}

// Signs a URL for whatever id is asked for; an object that does not exist shows up only as a 404
// when the URL is fetched.
FakeReply FakeObjectStore::downloadUrl(const FakeRequest &request)
{
    const QHash<QString, QString> fields = fieldsOf(request);
    const QString objectId = fields.value(QStringLiteral("objectId"));
    if (objectId.isEmpty() || fields.value(QStringLiteral("userId")).isEmpty())
        return jsonReply("{\"code\":400}");
    return jsonReply("{\"code\":0,\"data\":{\"url\":" + quoted(signedUrl(objectId)) + "}}");
}

// Takes an upload of the Vessa scheme. The checks run from method to ticket, headers and body, and
// nothing is stored until the last has passed, so a refused request leaves the ticket as it was
// and the client can try again with it.
FakeReply FakeObjectStore::vessaPut(const FakeRequest &request)
{
    if (request.method != "PUT")
        return status(405, "PUT only");
    const QString requestId = formOf(request.query.toLatin1()).value(QStringLiteral("requestId"));
    // A copy taken under the lock, so that comparing headers and parsing the body need no lock,
    // and store() can take the mutex itself.
    Ticket ticket;
    {
        QMutexLocker lock(&m_mutex);
        ticket = m_tickets.value(requestId);
        if (!m_tickets.contains(requestId) || ticket.scheme != Scheme::Vessa)
            return status(404, "no such upload");
    }
    if (request.header("authorization") != ticket.authorization.toUtf8()
        || request.header("date") != ticket.date.toUtf8())
        return status(403, "signature does not match");
    QByteArray bytes;
    QString fileName;
    if (!firstPart(request, &bytes, &fileName))
        return status(400, "no multipart body");
    const QString objectId = store(bytes, fileName);
    {
        QMutexLocker lock(&m_mutex);
        // From here on the centre knows the upload as finished. A second upload with the same
        // ticket points it at the new object, while the earlier one stays in the folder.
        m_tickets[requestId].objectId = objectId;
    }
    return jsonReply("{\"Key\":" + quoted(objectId) + '}');
}

FakeReply FakeObjectStore::otherPost(const FakeRequest &request)
{
    if (request.method != "POST")
        return status(405, "POST only");
    // req_params=name*value,name*value: the values as they are, where a ","
    // "*", "&", "#" or "%" would be percent-encoded.
    QHash<QString, QString> params;
    const QByteArray query = request.query.toLatin1();
    if (!query.startsWith("req_params="))
        return status(400, "no req_params");
    // The query is split while still encoded, so a "%2C" inside a value does not divide it:
    // "policy*public-read,userId*a%2Cb" gives the userId "a,b".
    for (const QByteArray &pair : query.mid(int(qstrlen("req_params="))).split(',')) {
        const int star = pair.indexOf('*');
        if (star < 0)
            return status(400, "bad req_params");
        params.insert(QString::fromUtf8(pair.left(star)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(star + 1))));
    }
    const QString requestId = params.value(QStringLiteral("requestId"));
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_tickets.constFind(requestId);
        if (it == m_tickets.cend() || it->scheme != Scheme::Other)
            return status(404, "no such upload");
        // The key id has to be the one issued with the ticket, and a callback address must be
        // present, though its value is not compared.
        if (params.value(QStringLiteral("zorAccessKeyId")) != it->accessKeyId
            || params.value(QStringLiteral("policy")) != QLatin1String("public-read")
            || params.value(QStringLiteral("callbackUri")).isEmpty())
            return status(403, "req_params do not match");
        // Noted before the body is parsed, so the user id is kept even when the upload then fails
        // with 400.
        m_tickets[requestId].userId = params.value(QStringLiteral("userId"));
    }
    QByteArray bytes;
    QString fileName;
    if (!firstPart(request, &bytes, &fileName))
        return status(400, "no multipart body");
    const QString objectId = store(bytes, fileName);
    {
        QMutexLocker lock(&m_mutex);
        m_tickets[requestId].objectId = objectId;
    }
    // The answer does not name the object; a client learns its id from the centre's
    // getObjectId.do.
    return jsonReply("{}");
}

FakeReply FakeObjectStore::objectGet(const FakeRequest &request)
{
    if (request.method != "GET")
        return status(405, "GET only");
    const QHash<QString, QString> query = formOf(request.query.toLatin1());
    const QString objectId = query.value(QStringLiteral("id"));
    bool ok = false;
    const qint64 expires = query.value(QStringLiteral("Expires")).toLongLong(&ok);
    // A missing or malformed Expires fails the conversion and is refused like an expired one. The
    // signature is computed again from the id and expiry in the request, so no list of issued URLs
    // is needed.
    if (!ok || expires < QDateTime::currentSecsSinceEpoch()
        || query.value(QStringLiteral("Signature")).toLatin1() != signature(objectId, expires))
        return status(403, "bad or expired signature");
    if (!hasObject(objectId))
        return status(404, "no such object");
    const QByteArray bytes = objectBytes(objectId);
    FakeReply reply;
    bool ranges = true;
    bool ifRange = true;
    {
        // Pacing and switches are copied together under the lock, so one answer does not mix old
        // and new settings.
        QMutexLocker lock(&m_mutex);
        reply = m_pacing.value(objectId);
        ranges = m_rangesHonoured;
        ifRange = m_ifRangeHonoured;
    }
    // The tag is the hash of the current bytes, so it changes exactly when an object's content is
    // replaced.
    const QByteArray etag
        = '"' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex() + '"';
    // The client's partial copy is of other content, so the range is dropped and the whole object
    // sent with 200; appending to the old part would give a mixed file.
    if (ifRange && request.hasHeader("If-Range") && request.header("If-Range") != etag)
        ranges = false;
    reply.status = 200;
    // The pacing reply may bring headers of its own, which would otherwise be sent beside these.
    reply.headers.clear();
    reply.addHeader("Content-Type", "application/octet-stream");
    reply.addHeader("Accept-Ranges", "bytes");
    reply.addHeader("ETag", etag);
    // Only the open form used to resume a download is understood, such as "bytes=4-". Another
    // form, such as "bytes=0-99", gets the whole object with 200.
    const QRegularExpressionMatch range = QRegularExpression(QStringLiteral("^bytes=(\\d+)-$"))
                                              .match(QString::fromLatin1(request.header("Range")));
    if (ranges && range.hasMatch()) {
        const qint64 first = range.captured(1).toLongLong();
        if (first >= bytes.size())
            return FakeReply().setStatus(416).addHeader("ETag", etag).addHeader(
                "Content-Range", "bytes */" + QByteArray::number(bytes.size()));
        reply.status = 206;
        reply.addHeader("Content-Range",
                        "bytes " + QByteArray::number(first) + '-'
                            + QByteArray::number(bytes.size() - 1) + '/'
                            + QByteArray::number(bytes.size()));
        reply.body = bytes.mid(int(first));
        return reply;
    }
    reply.body = bytes;
    return reply;
}
