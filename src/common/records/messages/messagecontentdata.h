#pragma once

#include "bodies/noticeitem.h"
#include "bodies/picmessagecontent.h"

#include <QCoreApplication>
#include <QList>

// The content of a service-number message, application notice or
// virtual-team notice, held inside MessageData and ServerMessageData.
//
// The readers fill the record they are called on and report nothing: they
// do not clear it first and append to its lists, so callers read into a new
// record. A value of a type a member cannot take reads as empty text or 0.
struct MessageContentData
{
    Q_DECLARE_TR_FUNCTIONS(MessageContentData)

public:
    MessageContentData();
    MessageContentData(const MessageContentData &other);
    MessageContentData &operator=(const MessageContentData &other);
    ~MessageContentData();

    // A body starting with "{" goes to the JSON reader, any other to the
    // "<service>" reader.
    void parse(const QString &body);
    // The JSON notice; for the virtual-team kinds 20 to 37 it composes the
    // title, text and link the program shows. A body that is not JSON
    // becomes a kind-1 notice whose content is the body.
    void readNoticeJson(const QString &body);
    // The "<service>" XML notice, or a plain text through its fallback. The
    // content is shown as rich text: it is HTML-escaped, then its runs of
    // blanks kept and its web addresses made links.
    void readServiceXml(const QString &body);
    // The service information: service type, code, business code, status.
    void readServiceInfo(const QString &json);
    QString serviceInfoToJson() const;
    QString noticeToJson() const;
    // The content of item `index` of a multi-item notice (counting from 1),
    // or of the notice itself for 0; any other index takes only the code.
    static MessageContentData fromNoticeItem(const MessageContentData &notice, int index);

    QString sc;
    QString title;
    QString tp;
    QString content;
    QString img;
    QString label;
    QString hlink;
    QString plink;
    QString mlink;
    QString reqId;
    qint64 w = 0;
    qint64 h = 0;
    int srvType = 0;
    QString businessCode;
    int status = 0;
    bool fd = false;
    bool se = false;
    int reservedInt = 0;
    QString at;
    QString fileName;
    QString objectId;
    int duration = 0;
    QString rId;
    QString ak;
    QString s;
    QString r;
    QList<NoticeItem> items;
    QList<PicMessageContent> imgs;
    QString uid;
    QString nn;
    QString cc;
    QString cn;
    QString vti;
    QString vtn;
    QString cuid;
    QString cec;
    QString cr;
    QString ccc;
    QString ccn;
    int au = 0;
    QString monthStamp;
};

// The word of an approval status: "1" agreed, "2" disagreed, "3" rejected,
// "4" approved, anything else empty.
QString noticeStatusText(const QString &status);

Q_DECLARE_METATYPE(MessageContentData)
