#pragma once

#include "core/serviceclientcall.h"

#include <QString>

#include <json/value.h>

#include <optional>

// What the booking clients take of a reply: the service's code, passed on
// whatever it is, its message and its "data".
namespace BookingAnswer {

// The code of a readable answer (status 200, a JSON object, a "code" that is
// an integer an int holds, or none, which reads 0); nothing for a reply that
// is none: another status, a transfer failure, an expired login, a body that
// does not parse or a code of the wrong type.
std::optional<int> code(const ServiceClientCall::Reply &reply);

// The answer's "errorMessage" as text; empty when missing or no text.
QString errorMessage(const ServiceClientCall::Reply &reply);

// The answer's "data"; null when missing (the readers take a value that is no
// object as an empty one).
const Json::Value &data(const ServiceClientCall::Reply &reply);

} // namespace BookingAnswer
