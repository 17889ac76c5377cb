#pragma once

#include <QString>

// What keeps secrets and personal data out of the monitor's records and of
// the lines the monitoring service splits field by field.
namespace MonitorPrivacy {

// True when a form field, query parameter or JSON member name holds, in any
// letter case, one of the secret words ("password", "passwd", "pwd",
// "verifycode", "smscode", "captcha", "secret", "token", "ticket", "authid",
// "signature", "operationcode", "regfiledata", "roomkey", "newpass", "appkey",
// "apikey", "accesskey", "privatekey", "sessionkey", "cookie"), or is "key"
// itself ("keyword" and the like stay readable).
bool isSecretName(const QString &name);

// A form body ("a=1&b=2") with the value of every secret field replaced by
// "***"; everything else stays byte for byte.
QString redactFormBody(const QString &body);

// A JSON body with the value of every secret member, at any depth, replaced
// by "***" (then written compactly); a body that is not JSON or holds no
// secret stays as it is.
QString redactJsonBody(const QString &body);

// A request or reply body of either kind: JSON when it starts with "{" or
// "[", else a form.
QString redactBody(const QString &body);

// How much of a body a log line shows.
constexpr int kLoggedBodyChars = 512;

// A request or reply body as a log line may show it: redactBody() of it cut
// to its first kLoggedBodyChars characters, the cut marked with the full
// length. Every log line that carries a body goes through this.
QString loggedBody(const QString &body);
QString loggedBody(const QByteArray &body);

// A URL with the values of its secret query parameters replaced by "***".
QString redactUrl(const QString &url);

// A raw field value made safe to join: "#@#", "#$#" and "|" become a blank,
// so a value can never run into the next field or record.
QString rawField(const QString &value);

// Every run of eleven digits that starts with "1" and a second digit from 3
// to 9 and stands between non-digits (or the text's ends) - the shape of a
// mobile number - with its digits turned into "*".
QString maskMobileNumbers(const QString &text);

} // namespace MonitorPrivacy
