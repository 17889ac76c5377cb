/*
 * Moves one record member to column text and back: the text pointer is tried before the number
 * pointer, and an unset member gives an empty QString.
 */
#include "messages/dbmessagemember.h"

#include "records/messages/dbmessagesave.h"

QString DBMessageMember::textOf(const DBMessageSave &record) const
{
    if (m_text)
        return record.*m_text;
    if (m_number)
        return QString::number(record.*m_number);
    return QString();
}

void DBMessageMember::assign(DBMessageSave &record, const QString &columnText) const
{
    if (m_text)
        record.*m_text = columnText;
    else if (m_number)
        record.*m_number = columnText.toInt();
}
