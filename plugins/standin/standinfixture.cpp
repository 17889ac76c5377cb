#include "standinfixture.h"

#include "standindecode.h"

#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

namespace {

// The first text of a request; empty when it starts with none.
QString firstTextOf(const QByteArray &request)
{
    // Reading past the end of a short or empty request sets the stream's status, which is what
    // turns such a request into an empty text.
    QDataStream in(request);
    QString first;
    in >> first;
    return in.status() == QDataStream::Ok ? first : QString();
}

// What a chat plug-in makes of a rendered message for its one-line digest:
// the text without its tags and with the entities the renderers write
// decoded, its lines (a line break or a paragraph each) trimmed and joined
// by a blank, empty ones left out.
QString plainTextOf(const QString &html)
{
    static const QRegularExpression lineEnd(QStringLiteral("<br\\s*/?>|</p>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    // The markup's own line feeds are blanks, as a browser takes them.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // This has to follow the replacement of the markup's own line feeds: from here on a line feed
    // in the text stands for a real break, and the split below relies on that.
    text.replace(lineEnd, QStringLiteral("\n"));
    // Tags go before the entities are decoded. The other way round, a decoded &lt; and &gt; would
    // look like a tag and take the text between them away.
    text.remove(tag);
    // &amp; comes last so that nothing is decoded twice: &amp;lt; ends as &lt; and not as a
    // bracket. A line holding only &nbsp; becomes a blank and is left out below.
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines.join(QLatin1Char(' '));
}

} // namespace

// Reads the file afresh at each call, so an edit shows in the next fixture loaded but not in one
// already held. With no path set the fixture is empty without a warning; an unreadable or
// malformed file gives a warning and an empty fixture too.
StandinFixture StandinFixture::load(const QString &standinName)
{
    StandinFixture fixture;
    const QString path = qEnvironmentVariable("TOVANE_STANDIN_FIXTURE");
    if (path.isEmpty())
        return fixture;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("standin %s: cannot read the fixture %s", qPrintable(standinName),
                 qPrintable(path));
        return fixture;
    }
    QString error;
    if (!parse(file.readAll(), standinName, &fixture.m_section, &error)) {
        qWarning("standin %s: bad fixture %s: %s; read as empty", qPrintable(standinName),
                 qPrintable(path), qPrintable(error));
        fixture.m_section = QJsonObject();
    }
    return fixture;
}

bool StandinFixture::parse(const QByteArray &text, const QString &standinName, QJsonObject *section,
                           QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("not an object");
        return false;
    }
    const QJsonValue value = document.object().value(standinName);
    if (value.isUndefined())
        return true;
    if (!value.isObject()) {
        *error = standinName + QStringLiteral(" is not an object");
        return false;
    }
    const QJsonObject candidate = value.toObject();
    if (candidate.contains(QLatin1String("pluginId"))
        && !candidate.value(QLatin1String("pluginId")).isString()) {
        *error = QStringLiteral("pluginId is not a text");
        return false;
    }
    if (candidate.contains(QLatin1String("silent"))
        && !candidate.value(QLatin1String("silent")).isArray()) {
        *error = QStringLiteral("silent is not a list");
        return false;
    }
    if (candidate.contains(QLatin1String("login"))
        && !candidate.value(QLatin1String("login")).isObject()) {
        *error = QStringLiteral("login is not an object");
        return false;
    }
    if (candidate.contains(QLatin1String("afterLogin"))
        && !candidate.value(QLatin1String("afterLogin")).isArray()) {
        *error = QStringLiteral("afterLogin is not a list");
        return false;
    }
    const QJsonValue replies = candidate.value(QLatin1String("replies"));
    if (!replies.isUndefined() && !replies.isObject()) {
        *error = QStringLiteral("replies is not an object");
        return false;
    }
    const QJsonObject replyMap = replies.toObject();
    for (auto it = replyMap.begin(); it != replyMap.end(); ++it) {
        bool isCode = false;
        // Only the flag matters here: a key such as "abc" is rejected, as replies are looked up by
        // the decimal text of the code.
        it.key().toInt(&isCode);
        if (!isCode) {
            *error = QStringLiteral("reply ") + it.key() + QStringLiteral(" is malformed");
            return false;
        }
        if (!checkReply(it.key(), it.value(), error))
            return false;
    }
    *section = candidate;
    return true;
}

// Checks one reply description and, through recursion, the choices under its byFirstString. The
// code is a text because it also serves as the path in error messages: choice "a" of reply 4348 is
// reported as 4348/a.
bool StandinFixture::checkReply(const QString &code, const QJsonValue &value, QString *error)
{
    const QJsonObject reply = value.toObject();
    // toObject gives an empty object for a value of another type, so the type is tested on the
    // value itself. An empty description is malformed too, since it would not say what to send.
    if (!value.isObject() || reply.size() < 1) {
        *error = QStringLiteral("reply ") + code + QStringLiteral(" is malformed");
        return false;
    }
    if (reply.contains(QLatin1String("record"))
        && !StandinDecode::recordKind(reply.value(QLatin1String("record")).toString())) {
        *error = QStringLiteral("reply ") + code + QStringLiteral(" names an unknown record");
        return false;
    }
    const QJsonValue chosen = reply.value(QLatin1String("byFirstString"));
    if (chosen.isUndefined())
        return true;
    if (!chosen.isObject()) {
        *error
            = QStringLiteral("reply ") + code + QStringLiteral(": byFirstString is not an object");
        return false;
    }
    const QJsonObject choices = chosen.toObject();
    for (auto it = choices.begin(); it != choices.end(); ++it) {
        const QJsonObject choice = it.value().toObject();
        // Refusing a nested byFirstString keeps the recursion one level deep and matches replyTo,
        // which chooses only once. A choice that is not an object passes this test as an empty one
        // and is refused by checkReply.
        if (choice.contains(QLatin1String("byFirstString"))) {
            *error = QStringLiteral("reply ") + code + QStringLiteral(" chooses twice");
            return false;
        }
        if (!checkReply(code + QLatin1Char('/') + it.key(), it.value(), error))
            return false;
    }
    return true;
}

// An empty description removes the reply, so hasReply turns false for the code. Any other is
// checked as in a file, and a refused one leaves the present replies unchanged.
bool StandinFixture::setReply(int code, const QJsonObject &reply, QString *error)
{
    QJsonObject replies = m_section.value(QLatin1String("replies")).toObject();
    if (reply.isEmpty()) {
        replies.remove(QString::number(code));
    } else {
        if (!checkReply(QString::number(code), reply, error))
            return false;
        replies.insert(QString::number(code), reply);
    }
    // replies is a copy of the part inside m_section, so the change takes effect only once it is
    // put back.
    m_section.insert(QStringLiteral("replies"), replies);
    return true;
}

QString StandinFixture::pluginId() const
{
    return m_section.value(QLatin1String("pluginId")).toString();
}

QString StandinFixture::caption() const
{
    return m_section.value(QLatin1String("caption")).toString();
}

bool StandinFixture::showsLoginWindow() const
{
    return m_section.value(QLatin1String("loginWindow")).toBool();
}

bool StandinFixture::showsSettingsWindow() const
{
    return m_section.value(QLatin1String("settingsWindow")).toBool();
}

// Empty both when the section has no login and when it has an empty one; a caller cannot tell the
// two apart.
QJsonObject StandinFixture::login() const
{
    return m_section.value(QLatin1String("login")).toObject();
}

QJsonArray StandinFixture::afterLogin() const
{
    return m_section.value(QLatin1String("afterLogin")).toArray();
}

QString StandinFixture::trustedCertificate() const
{
    return m_section.value(QLatin1String("trustCertificate")).toString();
}

bool StandinFixture::pollsPushFeed() const
{
    return m_section.value(QLatin1String("pushFeed")).toBool();
}

// An empty result makes StandinFileTransfer ignore the download request, so even a default
// download needs at least one key here.
QJsonObject StandinFixture::fileTransfer() const
{
    return m_section.value(QLatin1String("fileTransfer")).toObject();
}

// A missing, empty or non-text id falls back to the fixed one, so the result is never empty.
QString StandinFixture::chatId() const
{
    const QString id = m_section.value(QLatin1String("chatId")).toString();
    return id.isEmpty() ? QStringLiteral("standin-chat@tovane.test") : id;
}

QString StandinFixture::calendarPage() const
{
    const QString page = m_section.value(QLatin1String("calendarPage")).toString();
    return page.isEmpty() ? QStringLiteral("https://calendar.prd.tovane.test/scalendar/compact.html") : page;
}

QJsonArray StandinFixture::votes() const
{
    return m_section.value(QLatin1String("votes")).toArray();
}

bool StandinFixture::isSilent(int code) const
{
    const QJsonArray silent = m_section.value(QLatin1String("silent")).toArray();
    for (const QJsonValue &value : silent) {
        // The default of -1 keeps an entry that is not a whole number, such as a text, from
        // counting as code 0.
        if (value.toInt(-1) == code)
            return true;
    }
    return false;
}

// Tells only that the code has an entry. reply can still give an empty payload, for example when
// the entry holds nothing but byFirstString and no choice matches.
bool StandinFixture::hasReply(int code) const
{
    return m_section.value(QLatin1String("replies")).toObject().contains(QString::number(code));
}

// Picks the choice whose key equals the request's first text, else the description itself. With
// "string" set to "x" beside a byFirstString that knows only "a", a request starting with "a" gets
// that choice and one starting with "b" gets "x".
QJsonObject StandinFixture::replyTo(int code, const QByteArray &request) const
{
    const QJsonObject reply = m_section.value(QLatin1String("replies"))
                                  .toObject()
                                  .value(QString::number(code))
                                  .toObject();
    const QJsonObject choices = reply.value(QLatin1String("byFirstString")).toObject();
    if (choices.isEmpty())
        return reply;
    const QString first = firstTextOf(request);
    if (choices.contains(first))
        return choices.value(first).toObject();
    return reply;
}

// Builds the payload from the first key found in the order tested below, so a description with
// both int and string sends the int. With none of these keys the payload is empty. *recordAddress
// and *recordType are set only for a record reply, so a caller has to initialise them to tell the
// cases apart.
QByteArray StandinFixture::reply(int code, const QByteArray &request, qint64 *recordAddress,
                                 QString *recordType) const
{
    const QJsonObject reply = replyTo(code, request);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    if (reply.contains(QLatin1String("int"))) {
        out << qint32(reply.value(QLatin1String("int")).toInt());
    } else if (reply.contains(QLatin1String("bool"))) {
        out << reply.value(QLatin1String("bool")).toBool();
    } else if (reply.contains(QLatin1String("string"))) {
        out << reply.value(QLatin1String("string")).toString();
    } else if (reply.contains(QLatin1String("stringList"))) {
        QStringList list;
        for (const QJsonValue &value : reply.value(QLatin1String("stringList")).toArray())
            list.append(value.toString());
        out << list;
    } else if (reply.contains(QLatin1String("int64"))) {
        const QJsonValue value = reply.value(QLatin1String("int64"));
        // A double holds whole numbers exactly only up to 2^53: 9007199254740993 given as a number
        // would be sent as 9007199254740992. Larger values, such as addresses or ids, therefore go
        // in as text.
        out << (value.isString() ? value.toString().toLongLong() : qint64(value.toDouble()));
    } else if (reply.contains(QLatin1String("plainText"))) {
        // For plainText and echo the presence of the key decides; its value is not looked at, so
        // even false selects them.
        out << plainTextOf(firstTextOf(request));
    } else if (reply.contains(QLatin1String("echo"))) {
        out << firstTextOf(request);
    } else if (reply.contains(QLatin1String("bytes"))) {
        // Returned as decoded, without the length QDataStream would put before a QByteArray, so
        // the fixture has to hold the complete payload.
        return QByteArray::fromBase64(reply.value(QLatin1String("bytes")).toString().toLatin1());
    } else if (reply.contains(QLatin1String("record"))) {
        const QString type = reply.value(QLatin1String("record")).toString();
        const StandinDecode::RecordKind *kind = StandinDecode::recordKind(type);
        // Each call creates a new record, and nothing here frees it: the payload carries only its
        // address, so ownership goes out with the reply. An unknown type sends address 0.
        void *record
            = kind ? kind->create(reply.value(QLatin1String("fields")).toObject()) : nullptr;
        const qint64 address = qint64(quintptr(record));
        out << address;
        if (recordAddress)
            *recordAddress = address;
        if (recordType)
            *recordType = type;
    }
    return bytes;
}
