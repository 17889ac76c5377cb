#pragma once

#include "json/jsonaccess.h"

#include <QByteArray>

#include <json/value.h>

namespace RecordKit {

// A fixture's JSON text as the readers get it; a fixture that is not JSON
// stops the test at once.
inline Json::Value parsedJson(const QByteArray &json)
{
    Json::Value value;
    if (!JsonAccess::parse(json, &value))
        qFatal("fixture is not JSON: %s", json.constData());
    return value;
}

} // namespace RecordKit
