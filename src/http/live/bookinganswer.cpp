/*
 * Narrows a service reply to the code, message and data the booking clients pass on.
 */
#include "live/bookinganswer.h"

#include "json/jsonreader.h"

#include <limits>

namespace BookingAnswer {

std::optional<int> code(const ServiceClientCall::Reply &reply)
{
    // Checked before the cast: 4294967296 cut to 32 bits would read as 0, a success.
    if (!reply.isAnswer() || reply.code() < std::numeric_limits<int>::min()
        || reply.code() > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(reply.code());
}

QString errorMessage(const ServiceClientCall::Reply &reply)
{
    return JsonReader(reply.root()).readText("errorMessage");
}

const Json::Value &data(const ServiceClientCall::Reply &reply)
{
    return JsonReader(reply.root()).value("data");
}

} // namespace BookingAnswer
