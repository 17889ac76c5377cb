#pragma once

#include "records/feed/dynamiccommentdata.h"
#include "records/feed/dynamiclinkcard.h"
#include "records/feed/dynamiclocationdata.h"
#include "records/feed/dynamicpraisedata.h"
#include "records/feed/dynamicservicecard.h"
#include "records/feed/dynamictopiccard.h"
#include "records/feed/dynamicvideoinfo.h"
#include "records/feed/dynamicvotecard.h"

#include <QList>
#include <QMetaType>
#include <QSize>
#include <QStringList>

// One colleague-circle status as the service returns it; a favourite of a
// status keeps one too. The feed readers fill it, and it travels by value in
// queued signals and lists.
struct DynamicResponseData
{
    DynamicResponseData();
    DynamicResponseData(const DynamicResponseData &other);
    DynamicResponseData &operator=(const DynamicResponseData &other);
    ~DynamicResponseData();

    void setPhotoName(const QString &name);

    QString statusId; // "_id" in decimal
    QString reservedText1; // a status or comment being sent: the status's author
    QString reservedText2;
    QString commentId; // entries of `replies`: the comment's "_id"
    QString uid; // author
    QString nick;
    QString photoName;
    QString content;
    QString create; // creation time in decimal
    int latestStatusId = 0;
    int countComment = 0;
    qint64 readCount = 0;
    QString comment; // entries of `replies`: the comment text
    QStringList pictures; // picture ids
    DynamicLocationData location;
    QString region; // province;city;district
    QList<DynamicPraiseData> praises;
    QList<DynamicCommentData> comments;
    QString reservedText3;
    bool praiseFlag = false; // the user has praised it
    int countPraise = 0;
    QStringList pictureSizes;
    QList<QSize> pictureDimensions;
    DynamicTopicCard topicCard; // type "1"
    DynamicServiceCard serviceCard; // type "2"
    DynamicVideoInfo videoInfo; // type "3"
    DynamicVoteCard voteCard; // type "4"
    DynamicLinkCard linkCard; // type "5"
    QString replyCMTId;
    QString replyUid;
    QString replyNick;
    QString reservedText4;
    QString type; // body kind in decimal; other values carry no card
    QString createrPhotoName; // the author picture a favourite carries
    QString employeeCode;
    QList<DynamicResponseData> replies; // comments of a status fetched by id
    bool sticky = false; // from the service's sticky list
    bool reservedFlag = false;
    QString title;
    bool isForum = false;
    bool essense = false; // featured; the service spells it so
    QString topics; // the first topic id, "-1" for an empty list
    bool pinned = false;
    int audited = 0;
    QString topicName;
};

Q_DECLARE_METATYPE(DynamicResponseData)
