#pragma once

#include "bodies/approvaluser.h"

#include <QList>

// Body of an approval message.
struct ApprovalMessageContent
{
    // Appends the body's users to `us` and their names and ids to the joined
    // texts; the display texts are HTML-escaped.
    bool fromJson(const QString &body);

    QString s;
    QString sid;
    QString rs;
    QString rn;
    QString rid;
    QString info;
    QList<ApprovalUser> us;
    QString usNames;
    int st = 0;
    bool hsy = false;
    QString usIds;
    QString reqid;
    QString auName;
    QString auid;
    int sc = 0;
};

Q_DECLARE_METATYPE(ApprovalMessageContent)
