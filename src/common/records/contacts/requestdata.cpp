/*
 * Starts the fifth text empty and compares entries by two of their texts.
 */
#include "records/contacts/requestdata.h"

RequestData::RequestData()
    : m_text5(QStringLiteral(""))
{ }

bool RequestData::operator==(const RequestData &other) const
{
    return m_text2 == other.m_text2 && m_text5 == other.m_text5;
}
