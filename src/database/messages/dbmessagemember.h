#pragma once

#include <QString>

struct DBMessageSave;

// One member of DBMessageSave that a typed column of a message table is
// written from or read into: a text member, an integer member (written as
// decimal text, read back as a decimal number, 0 when the text is not one),
// or none (written as the empty text, not read).
class DBMessageMember
{
public:
    constexpr DBMessageMember() = default;
    constexpr DBMessageMember(const char *name, QString DBMessageSave::*text)
        : m_name(name)
        , m_text(text)
    { }
    constexpr DBMessageMember(const char *name, int DBMessageSave::*number)
        : m_name(name)
        , m_number(number)
    { }

    bool isNone() const { return !m_text && !m_number; }
    // The member's name in DBMessageSave, "" for none.
    const char *name() const { return m_name; }
    // The column text written from the record; "" for none.
    QString textOf(const DBMessageSave &record) const;
    // Stores a column's text into the record; none stores nothing.
    void assign(DBMessageSave &record, const QString &columnText) const;

private:
    const char *m_name = "";
    QString DBMessageSave::*m_text = nullptr;
    int DBMessageSave::*m_number = nullptr;
};
