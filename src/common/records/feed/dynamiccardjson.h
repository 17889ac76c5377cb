#pragma once

#include <QString>

#include <initializer_list>
#include <variant>

// The JSON text of a colleague-circle attachment card: a status carries it in
// "info", a saved favourite in "body", a new status sends it as "info". Each
// card reads and writes itself through one table of its members and keys.
namespace DynamicCardJson {

// A card member and its key. The member's type picks the conversion: a text
// takes a string, number or flag as its text (null or missing: empty), a
// number takes an integer, a real (cut toward zero) or a flag within 32 bits
// (null or missing: 0), a flag takes only a JSON boolean and stays as it was
// otherwise.
struct Field
{
    const char *key;
    std::variant<QString *, int *, bool *> member;
};

struct ConstField
{
    const char *key;
    std::variant<const QString *, const int *, const bool *> member;
};

// Fills the members from the card text, all of them or none: a text that is
// no JSON object, or a member of a type its conversion refuses, changes
// nothing. A text ends at its first NUL, as the status readers take texts.
void read(const QString &json, std::initializer_list<Field> fields);

// The members as one JSON object in jsoncpp's styled form: keys in ascending
// order, three-blank indents, a final line feed. Every key is written, an
// empty text as "".
QString write(std::initializer_list<ConstField> fields);

} // namespace DynamicCardJson
