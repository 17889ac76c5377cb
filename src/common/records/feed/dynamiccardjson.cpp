/*
 * Converts between a card's members and its JSON text, driven by the table of keys and member
 * pointers the caller passes. Reading makes two passes over that table, converting first and
 * storing second, while writing needs one. The pointer type in each entry picks the conversion in
 * both directions.
 */
#include "records/feed/dynamiccardjson.h"

#include "json/jsonaccess.h"

#include <json/value.h>

#include <optional>
#include <vector>

namespace DynamicCardJson {

namespace {

using CardValue = std::variant<QString, int, std::optional<bool>>;

QString cardTextToNul(QString text)
{
    const int nul = text.indexOf(QChar(0));
    // Without a NUL indexOf gives -1 and the text stays whole; with one at index 2, the first two
    // characters remain.
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

} // namespace

void read(const QString &json, std::initializer_list<Field> fields)
{
    Json::Value parsed;
    if (!JsonAccess::parseObject(json, &parsed))
        return;
    const Json::Value &root = parsed; // looks members up without adding them
    // Everything is converted before anything is stored, so a refused
    // member leaves the card whole.
    std::vector<CardValue> values;
    values.reserve(fields.size());
    bool failed = false;
    for (const Field &field : fields) {
        // A missing key gives jsoncpp's null value here, so it converts just as an explicit null
        // does.
        const Json::Value &value = root[field.key];
        if (std::holds_alternative<QString *>(field.member)) {
            values.emplace_back(cardTextToNul(JsonAccess::toText(value, QString(), &failed)));
        } else if (std::holds_alternative<int *>(field.member)) {
            values.emplace_back(JsonAccess::toInt(value, 0, &failed));
        } else {
            // An empty optional marks a flag to leave alone; it does not set `failed`, so the
            // other members are still stored.
            values.emplace_back(value.isBool() ? std::optional<bool>(value.asBool())
                                               : std::optional<bool>());
        }
        if (failed)
            return;
    }
    auto value = values.cbegin();
    for (const Field &field : fields) {
        if (QString *const *text = std::get_if<QString *>(&field.member)) {
            **text = std::get<QString>(*value);
        } else if (int *const *number = std::get_if<int *>(&field.member)) {
            **number = std::get<int>(*value);
        } else if (const std::optional<bool> flag = std::get<std::optional<bool>>(*value)) {
            *std::get<bool *>(field.member) = *flag;
        }
        // Steps for a skipped flag too: values pair with fields by position, and a slip would make
        // std::get throw.
        ++value;
    }
}

QString write(std::initializer_list<ConstField> fields)
{
    Json::Value object(Json::objectValue);
    for (const ConstField &field : fields) {
        if (const QString *const *text = std::get_if<const QString *>(&field.member))
            object[field.key] = JsonAccess::fromText(**text);
        else if (const int *const *number = std::get_if<const int *>(&field.member))
            object[field.key] = Json::Value(**number);
        else
            object[field.key] = Json::Value(*std::get<const bool *>(field.member));
    }
    return JsonAccess::writeStyled(object);
}

} // namespace DynamicCardJson
