#pragma once

#include <QString>

// What keeps secrets and personal data out of the monitor's records and of
// the lines the monitoring service splits field by field.
namespace MonitorPrivacy {

// True when a form field or query parameter name holds, in any letter case,
// one of the secret words ("password", "passwd", "pwd", "verifycode",
// "smscode", "captcha", "secret", "token", "ticket", "authid", "signature",
// "operationcode", "regfiledata", "roomkey", "newpass").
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
