/*
 * Plain data whose numbers start at 0 and flag at false; the metatype declaration lets it travel
 * in a QVariant.
 */
#pragma once

#include "approvaluser.h"

#include <QList>

// Body of an approval message.
struct ApprovalMessageContent
{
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
