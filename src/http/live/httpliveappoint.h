#pragma once

#include "core/serviceclientcall.h"
#include "records/contacts/vcardinfo.h"
#include "records/feed/appointdata.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QNetworkReply;

// The client of the booked live-broadcast API, one call per object: books,
// changes and cancels a live broadcast, reads its details, share link, QR
// code and invited members, and resolves a shared link. Every call ends in
// exactly one signal carrying the service's code as it came (there is no
// success test), or -1 with empty or default data when no readable answer
// came; then the client deletes itself. The session's time-out ends every
// request; the reply timer is never armed.
class HttpLiveAppoint : public QObject
{
    Q_OBJECT

public:
    explicit HttpLiveAppoint(QObject *parent = nullptr);
    ~HttpLiveAppoint() override;

    void createPreLive(const AppointData &appointData);
    void updatePreLive(const AppointData &appointData);
    void cancelPreLive(const QString &roomId);
    void getPreLiveInfo(const QString &roomId, int type);
    void getShareLink(const QString &roomId, int type);
    void getShareQrCode(const QString &roomId);
    void getLiveRoomInviteMember(const QString &roomId, int pageNum, int pageSize);
    void getLinkInfo(QString shareId);

signals:
    void signal_getPreLiveInfo(int code, QString errorMessage, AppointData appointData, int nType);
    void signal_getShareQrCodeFinish(int code, QString strErrMsg, QString imageUrl);
    void signal_getShareLinkFinish(int code, QString strLinkUrl, AppointData appointData,
                                   int nType);
    void signal_createPreLiveFinish(int code, QString strAppointID, QString strRoomID,
                                    QString strRoomNumber);
    void signal_updatePreLiveFinish(int code, QString strErrMsg);
    void signal_cancelPreLiveFinish(int code, QString strErrMsg);
    void signal_getLiveRoomInviteMemberFinish(int code, QList<VcardInfo> listVcardInfo);
    // Status, then meeting type, room type and mode, always 2, 0 and 0.
    void signal_getLinkInfoFinish(int code, QString strRoomID, int nStatus, int iMeetingType,
                                  int iMeetingRoomType, int iMode);

public slots:
    void slot_getShareLinkFinish(QNetworkReply *reply);
    void slot_getShareQrCodeFinish(QNetworkReply *reply);
    void slot_cancelPreLiveFinish(QNetworkReply *reply);
    void slot_createPreLiveFinish(QNetworkReply *reply);
    void slot_updatePreLiveFinish(QNetworkReply *reply);
    void slot_getPreLiveInfo(QNetworkReply *reply);
    void slot_getLiveRoomInviteMemberFinish(QNetworkReply *reply);
    void slot_ReplyTimeOut();
    void slot_getLinkInfoFinish(QNetworkReply *reply);

private:
    void send(const QString &key, const QString &body,
              void (HttpLiveAppoint::*replySlot)(QNetworkReply *));
    // The entry line, the reply taken and the result line; nothing once the
    // call has ended.
    std::optional<ServiceClientCall::Reply> takeReply(QNetworkReply *reply,
                                                      const QString &slotName);
    // Releases the client after its one signal; the exit line.
    void finish(const QString &slotName);

    ServiceClientCall m_call; // holds the request's session
    QTimer m_replyTimer;
    int nType = 0;
};
