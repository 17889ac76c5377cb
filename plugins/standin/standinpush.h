#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A push of the service stand-in's feed made into the payload of the bus
// event the stand-in posts: the typed values of its "payload" in order, a
// record as the address of a new heap record that the receiver frees.
namespace StandinPush {

// False with *error naming the push (and nothing allocated) for an unknown
// value type or record kind.
bool buildPayload(const QJsonObject &push, QByteArray *payload, QString *error);

} // namespace StandinPush
