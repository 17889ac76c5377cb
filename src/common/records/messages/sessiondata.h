#pragma once

#include "records/messages/seqrange.h"

#include <QList>
#include <QString>

// One message_session row: a session's read, delete and recall marks.
struct SessionData
{
    SessionData();
    SessionData(const SessionData &other);
    SessionData &operator=(const SessionData &other);
    ~SessionData();

    // The text form of a list of ranges: "1-5,7,9-12". A part that does not
    // read as one number or two numbers joined by "-" gives the range (0, 0);
    // an empty text gives an empty list.
    static QList<SeqRange> parseRanges(const QString &text);
    // The reverse; an empty list gives a null text.
    static QString rangesToString(const QList<SeqRange> &ranges);

    QString sessionId;
    QList<SeqRange> localDelete;
    QList<SeqRange> serverDelete;
    QList<SeqRange> localRead;
    QList<SeqRange> serverRead;
    QList<SeqRange> localReadStatus;
    QList<SeqRange> serverReadStatus;
    qint64 archSeq = 0;
    qint64 startSeq = 0;
    qint64 endSeq = 0;
    qint64 maxSeq = 0;
    QString atList;
    QList<SeqRange> recall;
    QString noticeid;
    bool noticestatus = false;
    bool sessionFlag = false;
};

Q_DECLARE_METATYPE(SessionData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int sessiondataMetaTypeIds[] = {
    qRegisterMetaType<SessionData>("SessionData"),
    qRegisterMetaType<QList<SessionData>>("QList<SessionData>"),
};
