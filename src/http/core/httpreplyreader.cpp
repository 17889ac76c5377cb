/*
 * Turns a finished reply into one outcome with an error text, and reads the service's result code
 * out of its JSON body. The constructors take status, error and a size-bounded body, then judge()
 * picks the outcome from the transfer alone. A reply that passes counts as answered with its body
 * still unparsed; parseBody() later fills the root or changes the outcome to a body failure. The
 * code readers therefore ask isAnswered() before they touch the root, and hand on the stored error
 * when it says no.
 */
#include "core/httpreplyreader.h"

#include "core/chttpsession.h"
#include "core/replybodylimit.h"
#include "core/storedbodynetworkmanager.h"
#include "json/jsonaccess.h"

#include <QRegularExpression>

#include <limits>

const char *const HttpReplyReader::kBodyTooLargeProperty = ReplyBodyLimit::kExceededProperty;

void HttpReplyReader::limitBody(QNetworkReply *reply)
{
    // Uses the same bound the constructor tests, so limiting and judging agree on what is too
    // long.
    ReplyBodyLimit::apply(reply, kMaxBodyBytes);
}

HttpReplyReader::HttpReplyReader(QNetworkReply *reply)
    : m_status(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
    , m_networkError(reply->error())
    , m_networkErrorString(reply->errorString())
    , m_loginExpired(reply->property(CHttpSession::kLoginExpiredProperty).toBool())
    , m_refusedEncoding(StoredBodyNetworkManager::refusedEncoding(reply))
{
    // Taken no further than the bound, whatever the reply holds.
    m_bodyTooLarge = ReplyBodyLimit::isExceeded(reply, kMaxBodyBytes);
    // A body over the bound or in a refused encoding is not read at all; judge() then reports the
    // reason instead of an empty body.
    if (!m_bodyTooLarge && m_refusedEncoding.isEmpty()) {
        m_body = reply->readAll();
        // The size is checked again on what was really read. A body of exactly kMaxBodyBytes still
        // passes.
        m_bodyTooLarge = m_body.size() > kMaxBodyBytes;
    }
    if (m_bodyTooLarge)
        m_body.clear();
    judge();
}

HttpReplyReader::HttpReplyReader(int status, const QByteArray &body,
                                 QNetworkReply::NetworkError error, const QString &errorString,
                                 bool loginExpired)
    : m_status(status)
    , m_body(body)
    , m_networkError(error)
    , m_networkErrorString(errorString)
    , m_loginExpired(loginExpired)
    , m_bodyTooLarge(body.size() > kMaxBodyBytes)
{
    // The same bound and the same judge() apply as for a live reply, so both constructors give
    // equal outcomes for equal parts.
    if (m_bodyTooLarge)
        m_body.clear();
    judge();
}

void HttpReplyReader::judge()
{
    const QString transferError = QStringLiteral("transfer failed: %1 (network error %2)")
                                      .arg(m_networkErrorString)
                                      .arg(int(m_networkError));
    // The order of the tests decides which cause is named when several hold. An expired login
    // comes first, even on status 200 with a good body.
    if (m_loginExpired) {
        m_outcome = TransferFailure;
        m_error = QStringLiteral("login expired");
    } else if (m_status == 0) {
        // With a network error there was no answer at all; without one the
        // answer simply carried no status.
        m_outcome = m_networkError != QNetworkReply::NoError ? TransferFailure : HttpFailure;
        m_error = m_outcome == TransferFailure ? transferError : QStringLiteral("no HTTP status");
    } else if (m_status != 200) {
        // Tested before the network error because Qt also sets one for statuses such as 404, which
        // would otherwise be reported as a failed transfer. Any status but 200 ends here, 204
        // included.
        m_outcome = HttpFailure;
        m_error = QStringLiteral("HTTP status %1").arg(m_status);
    } else if (m_bodyTooLarge) {
        // Size and encoding come before the network error, since a reply stopped for either reason
        // may carry such an error too, and the text should name the cause.
        m_outcome = BodyFailure;
        m_error = QStringLiteral("body: longer than %1 bytes, not read").arg(kMaxBodyBytes);
    } else if (!m_refusedEncoding.isEmpty()) {
        m_outcome = BodyFailure;
        // The encoding name comes from the server, so at most 64 bytes of it enter the error text.
        m_error = QStringLiteral("body: sent with Content-Encoding %1, not as stored, not read")
                      .arg(QString::fromLatin1(m_refusedEncoding.left(64)));
    } else if (m_networkError != QNetworkReply::NoError) {
        // A 200 whose body was cut short.
        m_outcome = TransferFailure;
        m_error = transferError;
    } else {
        m_outcome = Answered; // unless the body does not parse
        m_bodyUnparsed = true;
    }
}

void HttpReplyReader::parseBody() const
{
    // Cleared before parsing, so a body that fails is not parsed a second time; the outcome and
    // error set below remain.
    m_bodyUnparsed = false;
    Json::Value root;
    QString parseError;
    if (!JsonAccess::parse(m_body, &root, &parseError)) {
        m_outcome = BodyFailure;
        m_error = QStringLiteral("body: ") + parseError;
    } else if (!root.isObject()) {
        m_outcome = BodyFailure;
        m_error
            = QStringLiteral("body: the root is %1, not an object").arg(JsonAccess::typeName(root));
    } else {
        // Swapping hands the parsed tree over without copying it.
        m_root.swap(root);
    }
}

HttpReplyReader::ResultCode HttpReplyReader::readCode(CodeKey key, MissingCode missing,
                                                      bool asText) const
{
    // Starts as not ok; each accepting branch has to set ok itself.
    ResultCode result;
    if (!isAnswered()) {
        result.error = m_error;
        return result;
    }
    const char *name = key == Code ? "code" : "errCode";
    const Json::Value &value = m_root[name];
    // An absent key and an explicit JSON null are treated alike.
    if (value.isNull()) {
        if (missing == MissingIsZero) {
            result.ok = true;
            result.text = QStringLiteral("0");
        } else {
            result.error = QStringLiteral("\"%1\" is missing").arg(QLatin1String(name));
        }
        return result;
    }
    // jsoncpp calls a whole-valued real (0.0, or 1e-400 that underflowed) an
    // integer too; the code must have been written as one.
    const bool integer = value.type() == Json::intValue || value.type() == Json::uintValue;
    if (asText && value.isString()) {
        result.ok = true;
        result.text = JsonAccess::toTextStrict(value);
    } else if (integer && (value.isInt64() || asText)) {
        // Text mode also takes integers beyond the signed range: 9223372036854775808 gives that
        // text, while integer mode ends in "out of range" below.
        result.ok = true;
        result.text = value.isInt64() ? QString::number(value.asInt64())
                                      : QString::number(value.asUInt64());
        // In text mode the number stays 0 whatever the code is, so callers of codeText() must look
        // at the text only.
        result.number = !asText && value.isInt64() ? value.asInt64() : 0;
    } else if (integer) {
        result.error = QStringLiteral("\"%1\" is out of range").arg(QLatin1String(name));
    } else {
        result.error
            = QStringLiteral("\"%1\" is %2, not %3")
                  .arg(QLatin1String(name), JsonAccess::typeName(value),
                       asText ? QStringLiteral("an integer or text") : QStringLiteral("an integer"));
    }
    return result;
}

HttpReplyReader::ResultCode HttpReplyReader::codeText(CodeKey key, MissingCode missing) const
{
    return readCode(key, missing, true);
}

HttpReplyReader::ResultCode HttpReplyReader::codeInt(CodeKey key, MissingCode missing) const
{
    return readCode(key, missing, false);
}

HttpReplyReader::ResultCode HttpReplyReader::codeAsInt(CodeKey key, MissingCode missing) const
{
    ResultCode result = readCode(key, missing, false);
    // readCode() accepts 64 bits, so 3000000000 arrives here as ok and is refused only by this
    // check.
    if (result.ok
        && (result.number < std::numeric_limits<int>::min()
            || result.number > std::numeric_limits<int>::max())) {
        // Starting afresh drops the number and text already read, so the failed result carries
        // nothing but its error.
        result = ResultCode();
        result.error = QStringLiteral("\"%1\" is out of range")
                           .arg(QLatin1String(key == Code ? "code" : "errCode"));
    }
    return result;
}

HttpReplyReader::ResultCode HttpReplyReader::resultCode(CodeKey key, CodeForm form,
                                                        MissingCode missing) const
{
    if (!isAnswered()) {
        ResultCode result;
        result.error = m_error;
        return result;
    }
    // judgeCode() works on a bare root, so the same rules serve JSON that did not come through
    // this reader.
    return judgeCode(m_root, key, form, missing);
}

HttpReplyReader::ResultCode HttpReplyReader::judgeCode(const Json::Value &root, CodeKey key,
                                                       CodeForm form, MissingCode missing)
{
    const QLatin1String name(key == Code ? "code" : "errCode");
    ResultCode result;
    // Guards the key lookup below, which jsoncpp does not allow on an array or a plain value.
    if (!root.isObject()) {
        result.error = QStringLiteral("no object, no \"%1\"").arg(name);
        return result;
    }
    const Json::Value &value = root[name.data()];
    // jsoncpp calls a whole-valued real an integer too; the code must have
    // been written as one.
    const bool integer = value.type() == Json::intValue || value.type() == Json::uintValue;
    if (value.isNull() && missing == MissingIsZero) {
        result.ok = true; // number 0
    } else if (value.isNull()) {
        result.error = QStringLiteral("\"%1\" is missing").arg(name);
    } else if (integer) {
        if (value.isInt()) {
            result.ok = true;
            result.number = value.asInt();
        } else {
            result.error = QStringLiteral("\"%1\" is out of range").arg(name);
        }
    } else if (value.isString() && form == IntegerOrDecimalText) {
        // Digits only: QString::toInt would also take " 0" and "+0".
        const QString text = JsonAccess::toTextStrict(value);
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
        // Without a match toInt() is not called and ok stays false. "99999999999" matches but
        // overflows an int, so toInt() clears ok and it gets the same error as "abc".
        const int number = decimal.match(text).hasMatch() ? text.toInt(&result.ok) : 0;
        if (result.ok)
            result.number = number;
        else
            result.error = QStringLiteral("\"%1\" is no decimal integer").arg(name);
    } else {
        result.error
            = QStringLiteral("\"%1\" is %2, not %3")
                  .arg(name, JsonAccess::typeName(value),
                       form == IntegerOrDecimalText ? QStringLiteral("an integer or decimal text")
                                                    : QStringLiteral("an integer"));
    }
    // The text is rebuilt from the number, so a code sent as "007" gives number 7 and text "7";
    // readCode() instead takes a string code's text from the value itself.
    if (result.ok)
        result.text = QString::number(result.number);
    return result;
}

bool HttpReplyReader::isCodeZeroText(CodeKey key, MissingCode missing) const
{
    const ResultCode code = codeText(key, missing);
    // An integer 0 passes as well, because codeText() renders it as "0"; a missing code passes
    // only with MissingIsZero.
    return code.ok && code.text == QLatin1String("0");
}

bool HttpReplyReader::isCodeZeroInt(CodeKey key, MissingCode missing) const
{
    const ResultCode code = codeInt(key, missing);
    // ok has to be tested too, since a failed result also holds the number 0.
    return code.ok && code.number == 0;
}
