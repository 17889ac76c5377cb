/*
 * Looks up headers, cookies and form fields of a received request by scanning its lists in order.
 * The first match wins for a single header or cookie, while form() keeps the last value of a name.
 */
#include "fakerequest.h"

#include <QUrl>

namespace {

// The pointer leads into `fields` itself, so it holds only while that list is alive and unchanged.
const QPair<QByteArray, QByteArray> *findHeader(const FakeRequest::Fields &fields,
                                                const QByteArray &name)
{
    for (const auto &field : fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

} // namespace

QByteArray FakeRequest::header(const QByteArray &name) const
{
    const auto *field = findHeader(headers, name);
    return field ? field->second : QByteArray();
}

QList<QByteArray> FakeRequest::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(field.second);
    }
    return values;
}

bool FakeRequest::hasHeader(const QByteArray &name) const
{
    return findHeader(headers, name) != nullptr;
}

QByteArray FakeRequest::cookie(const QByteArray &name) const
{
    for (const auto &pair : cookies) {
        // A null value is turned into an empty one, because null tells the caller that the cookie
        // is absent.
        if (pair.first == name)
            return pair.second.isNull() ? QByteArray("") : pair.second;
    }
    return QByteArray();
}

bool FakeRequest::hasCookie(const QByteArray &name) const
{
    for (const auto &pair : cookies) {
        if (pair.first == name)
            return true;
    }
    return false;
}

// "a=1&b&a=2=3" gives just a = "2=3": a part without "=" is skipped and the first "=" splits. A
// "+" stays a plus.
QMap<QString, QString> FakeRequest::form() const
{
    QMap<QString, QString> fields;
    for (const QByteArray &part : body.split('&')) {
        const int equals = part.indexOf('=');
        if (equals >= 0)
            fields.insert(QUrl::fromPercentEncoding(part.left(equals)),
                          QUrl::fromPercentEncoding(part.mid(equals + 1)));
    }
    return fields;
}
