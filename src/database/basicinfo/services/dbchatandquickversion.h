#pragma once

#include <QString>

// Per jid, the versions of the three customer-service lists
// ("cs_chatandquickversion"): type "0" chat summaries, "1" quick replies,
// "2" channel quick replies.
class DBChatAndQuickVersion
{
public:
    // Updates the type's column of the jid's row whenever the row exists;
    // a new row holds "0" in the other two. Another type writes nothing.
    static void saveVersion(const QString &jid, const QString &type, const QString &version);
    // "-1" without a row or for another type.
    static QString getVersion(const QString &jid, const QString &type);
};
