#pragma once

#include <QMetaType>
#include <QString>

// The current notice of a group room.
struct NoticeData
{
    QString roomJid;
    QString noticeId;
    QString title;
    QString content;
    QString userId;
    qint64 updateTime = 0;
    int readStatus = 0;
    QString modifier;
    QString noticeText1;
    int noticeValue1 = 0;
};

Q_DECLARE_METATYPE(NoticeData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int noticedataMetaTypeIds[] = {
    qRegisterMetaType<NoticeData>("NoticeData"),
};
