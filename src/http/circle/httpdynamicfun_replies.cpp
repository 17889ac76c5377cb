#include "circle/httpdynamicfun.h"

#include <QNetworkReply>

// The reply slots. Until the reply readers land, each one releases the reply
// and the client, so that a call ends without leaving anything behind.

void HttpDynamicFun::slot_publishDynamicFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_DeleteDynamicFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_GetDynamicFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_updateDynamicFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_commentDynamicFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_deleteCommentFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_praiseDynamicFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_cancelPraiseFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getCommentContentFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getDynamicByIdFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getHomeTimelineFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getSquareListFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getHotStatusFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getForumEssenseStatusFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getLatestStatusIdFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_setForumEssenseFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_setForumTopFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_addForumBlackListFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getHotTopicsFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getLatestTopicFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getTopicClassifyListFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getTopicListByIdFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_searchTopicFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getNoticeCountFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_getNoticeContentFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_clearNoticeFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::slot_queryForumAdminFinished(QNetworkReply *pReply)
{
    release(pReply);
}

void HttpDynamicFun::release(QNetworkReply *reply)
{
    reply->deleteLater();
    deleteLater();
}
