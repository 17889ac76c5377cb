/*
 * Builds contact cores; a copy takes its sign and user id from the source's card, not its own
 * fields.
 */
#include "records/contacts/contactcoredata.h"

ContactCoreData::ContactCoreData() = default;

ContactCoreData::ContactCoreData(const ContactCoreData &other)
    : coreSign(other.card.sign)
    , card(other.card)
    , jid(other.jid)
    , coreUserId(other.card.userId)
    , mysetname(other.mysetname)
    , extension2(other.extension2)
{ }

ContactCoreData::~ContactCoreData() = default;
