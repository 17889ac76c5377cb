#pragma once

#include "records/contacts/presencedata.h"

#include <QList>
#include <QString>

// The three ways the service's presence entries become presence values. They
// differ on purpose, as the three replies do:
//  - organisation (tree and location replies): keys "av", "show", "pt",
//    "rsc", texts lower-cased; an unavailable entry clears the desktop value
//    only; phone and tablet end in one value, the phone's first;
//  - search: keys "available", "show", "platform", "resource", compared as
//    sent; "web" entries are ignored; an unavailable entry clears both values;
//  - batch: the search's keys and comparison, unavailable entries ignored,
//    phone and tablet kept apart.
// Desktop values: 0 none, 1 online, 2 "away", 3 "xa", 4 "dnd", 5 "chat";
// terminals: 0 none, 1 "android", 2 "ios".
class PresenceRules
{
public:
    // One entry as read from a reply; `available` already decided by the
    // reply's own key ("av" as a boolean, "available" as the text "true").
    struct Entry
    {
        bool available = false;
        QString show;
        QString platform;
        QString resource;
    };

    struct Values
    {
        int pcShowType = 0;
        int mobileType = 0;
    };

    static Values organisation(const QList<Entry> &entries);
    static Values search(const QList<Entry> &entries);
    static PresenceData batch(const QList<Entry> &entries);

    static int showType(const QString &show);
    static int terminalType(const QString &platform);
};
