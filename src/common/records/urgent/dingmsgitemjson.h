#pragma once

#include <QString>

#include <json/value.h>

// The JSON form the urgent-message items share: "id" and "n" as texts and
// "sz" as a 64-bit integer. A key of another type reads as empty or 0.
namespace DingMsgItemJson {

Json::Value write(const QString &id, const QString &name, qint64 size);
// False, with nothing changed, for a text that is not a JSON object; else
// reads "id" and "n" and hands over the object for the caller's own keys.
bool read(const QString &text, QString *id, QString *name, Json::Value *root);

} // namespace DingMsgItemJson
