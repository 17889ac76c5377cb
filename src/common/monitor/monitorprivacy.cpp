/*
 * Masks secrets and mobile numbers in text and strips separators from record fields. redactBody
 * picks the JSON or the form path by the first non-blank character; both judge a value by its name
 * through isSecretName and put "***" in its place, keeping the name. redactUrl sends the query
 * through the form path, and loggedBody shortens what redactBody returns. rawField and
 * maskMobileNumbers stand apart from these and look at the text itself, not at names.
 */
#include "monitor/monitorprivacy.h"

#include "core/wholecharacters.h"
#include "json/jsonaccess.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace MonitorPrivacy {

namespace {

// Matched as substrings of a lower-cased name, so entries must be lower case: "accessToken" is
// caught by "token".
const QLatin1String kSecretWords[] = {
    QLatin1String("password"),    QLatin1String("passwd"),     QLatin1String("pwd"),
    QLatin1String("verifycode"),  QLatin1String("smscode"),    QLatin1String("captcha"),
    QLatin1String("secret"),      QLatin1String("token"),      QLatin1String("ticket"),
    QLatin1String("authid"),      QLatin1String("signature"),  QLatin1String("operationcode"),
    QLatin1String("regfiledata"), QLatin1String("roomkey"),    QLatin1String("newpass"),
    QLatin1String("appkey"),      QLatin1String("apikey"),     QLatin1String("accesskey"),
    QLatin1String("privatekey"),  QLatin1String("sessionkey"), QLatin1String("cookie"),
};

const QLatin1String kMask("***");

// Replaces the value of every secret member, at any depth; true when one was.
bool redactJsonValue(Json::Value &value)
{
    bool changed = false;
    if (value.isObject()) {
        for (const std::string &name : value.getMemberNames()) {
            Json::Value &member = value[name];
            if (isSecretName(QString::fromStdString(name))) {
                // The whole member is replaced, even an object or array, so nothing below a secret
                // name is visited.
                member = Json::Value(std::string("***"));
                changed = true;
            } else {
                // The recursive call stands first on purpose: with "changed ||" in front, the
                // first hit would end the redaction of later members.
                changed = redactJsonValue(member) || changed;
            }
        }
    } else if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            changed = redactJsonValue(value[i]) || changed;
    }
    return changed;
}

} // namespace

bool isSecretName(const QString &name)
{
    // Names may arrive percent-encoded ("pass%77ord"); judge the decoded form.
    const QString decoded = QUrl::fromPercentEncoding(
                                QString(name).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8())
                                .toLower();
    // Compared whole, since as a substring "key" would also catch names such as "keyword".
    if (decoded == QLatin1String("key"))
        return true;
    for (const QLatin1String &word : kSecretWords) {
        if (decoded.contains(word))
            return true;
    }
    return false;
}

QString redactFormBody(const QString &body)
{
    if (body.isEmpty())
        return body;
    QStringList pairs = body.split(QLatin1Char('&'));
    bool changed = false;
    for (QString &pair : pairs) {
        // Only the first "=" divides name from value, so "token=a=b" becomes "token=***".
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0 || !isSecretName(pair.left(equals)))
            continue;
        pair = pair.left(equals + 1) + kMask;
        changed = true;
    }
    return changed ? pairs.join(QLatin1Char('&')) : body;
}

QString redactJsonBody(const QString &body)
{
    Json::Value root;
    if (!JsonAccess::parse(body, &root) || !redactJsonValue(root))
        return body;
    // Only a document that was changed is written anew; otherwise the caller gets its own text
    // back with its layout intact.
    return JsonAccess::writeCompact(root);
}

QString redactBody(const QString &body)
{
    const QString trimmed = body.trimmed();
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('[')))
        return redactJsonBody(body);
    return redactFormBody(body);
}

QString loggedBody(const QString &body)
{
    // Redaction must precede the cut, because JSON cut short no longer parses and its secrets
    // could not be found. The size reported below is that of the redacted text.
    const QString redacted = redactBody(body);
    if (redacted.size() <= kLoggedBodyChars)
        return redacted;
    return WholeCharacters::left(redacted, kLoggedBodyChars)
        + QStringLiteral("...(%1 characters in all)").arg(redacted.size());
}

QString loggedBody(const QByteArray &body)
{
    return loggedBody(QString::fromUtf8(body));
}

QString redactUrl(const QString &url)
{
    const int question = url.indexOf(QLatin1Char('?'));
    if (question < 0)
        return url;
    // The fragment is kept out of the last pair: "a?token=x#f" becomes "a?token=***#f".
    int end = url.indexOf(QLatin1Char('#'), question + 1);
    if (end < 0)
        end = url.size();
    const QString query = url.mid(question + 1, end - question - 1);
    return url.left(question + 1) + redactFormBody(query) + url.mid(end);
}

QString rawField(const QString &value)
{
    // Each sequence replaced below contains "|" or "#", so other values return early. A lone "#"
    // stays: "a#@#b|c#" becomes "a b c#".
    if (!value.contains(QLatin1Char('|')) && !value.contains(QLatin1Char('#')))
        return value;
    QString result = value;
    result.replace(QLatin1String("#@#"), QLatin1String(" "));
    result.replace(QLatin1String("#$#"), QLatin1String(" "));
    result.replace(QLatin1Char('|'), QLatin1Char(' '));
    return result;
}

QString maskMobileNumbers(const QString &text)
{
    // The look-arounds demand exactly eleven digits, so part of a longer number is not masked.
    static const QRegularExpression mobile(QStringLiteral("(?<!\\d)1[3-9]\\d{9}(?!\\d)"));
    QString result = text;
    QRegularExpressionMatchIterator it = mobile.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Matches are found in the untouched text but replaced in the copy; the offsets stay valid
        // only because each mask is as long as its number.
        result.replace(match.capturedStart(), match.capturedLength(),
                       QString(match.capturedLength(), QLatin1Char('*')));
    }
    return result;
}

} // namespace MonitorPrivacy
