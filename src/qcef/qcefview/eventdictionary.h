#pragma once

#include "bridgemessage.h"

class QCefEvent;

// The event as the pages receive it: "name" first, with the event's name,
// then each dynamic property in its order: bool, int (also unsigned), double
// and non-empty strings; other values are left out. A property "name" takes
// the first entry's place.
class EventDictionary
{
public:
    static BridgeMessage::Dictionary fromEvent(const QCefEvent &event);
};
