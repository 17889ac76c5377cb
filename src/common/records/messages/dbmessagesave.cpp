/*
 * Starts each new message row with two preset column texts; copying and destruction are plain
 * memberwise operations.
 */
#include "records/messages/dbmessagesave.h"

DBMessageSave::DBMessageSave()
    : typeText5(QStringLiteral("1"))
    , burnFlag(QStringLiteral("F"))
{ }

DBMessageSave::DBMessageSave(const DBMessageSave &other) = default;
DBMessageSave &DBMessageSave::operator=(const DBMessageSave &other) = default;
DBMessageSave::~DBMessageSave() = default;
