/*
 * Hands the body text in and out without parsing or changing it.
 */
#include "bodies/plainmessagecontent.h"

bool PlainMessageContent::fromJson(const QString &body)
{
    text = body;
    return true;
}

QString PlainMessageContent::toJson() const
{
    return text;
}
