#pragma once

#include "core/serviceclientcall.h"
#include "records/contacts/vcardinfo.h"
#include "records/feed/appointdata.h"
#include "records/feed/cmultimeeinginfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QNetworkReply;

// The client of the booked-meeting API, one call per object: books, changes
// and cancels a meeting, reads its details, share link, QR code and invited
// members, resolves a shared link and starts the meeting's room. Every call
// ends in exactly one signal carrying the service's code as it came (there is
// no success test), or -1 with empty or default data when no readable answer
// came (the HTTP status for a room start); then the client deletes itself.
// There is no timer of its own: the session's time-out ends every request.
class HttpMeetingAppoint : public QObject
{
    Q_OBJECT

public:
    explicit HttpMeetingAppoint(QObject *parent = nullptr);
    ~HttpMeetingAppoint() override;

    void createPreMeeting(const AppointData &appointData);
    void updatePreMeeting(const AppointData &appointData);
    void cancelPreMeeting(const QString &meetingId);
    void getPreMeetingInfo(const QString &meetingId, int type);
    void getMeetingShareLink(const QString &meetingId, int type);
    void getMeetingShareQrCode(const QString &meetingId);
    void getMeetingRoomInviteMember(const QString &meetingId, int pageNum, int pageSize);
    void getMeetingLinkInfo(QString shareId);
    void startPreMeetingRoom(const QString &meetingId, const QString &roomKey, bool force);

signals:
    void signal_getPreMeetingInfo(int code, QString errorMessage, AppointData appointData,
                                  int nType);
    void signal_getMeetingShareQrCodeFinish(int code, QString strErrMsg, QString imageUrl);
    void signal_getMeetingShareLinkFinish(int code, QString strLinkUrl, AppointData appointData,
                                          int nType);
    void signal_createPreMeetingFinish(int code, QString strAppointID, QString strMeetingID,
                                       QString strMeetingNumber);
    void signal_updatePreMeetingFinish(int code, QString strErrMsg);
    void signal_cancelPreMeetingFinish(int code, QString strErrMsg);
    void signal_getMeetingRoomInviteMemberFinish(int nCode, QList<VcardInfo> listVcardInfo);
    void signal_getMeetingLinkInfoFinish(int code, QString strMeetingID, int nStatus,
                                         int iMeetingType, int iMeetingRoomType, int iMode);
    // CMultiMeeingInfo is no meta-type: direct connections only.
    void signal_startPreMeetingRoomFinish(int code, QString strErrorMessage,
                                          CMultiMeeingInfo meetingInfo);

public slots:
    void slot_getMeetingShareLinkFinish(QNetworkReply *reply);
    void slot_getMeetingShareQrCodeFinish(QNetworkReply *reply);
    void slot_cancelPreMeetingFinish(QNetworkReply *reply);
    void slot_createPreMeetingFinish(QNetworkReply *reply);
    void slot_updatePreMeetingFinish(QNetworkReply *reply);
    void slot_getPreMeetingInfo(QNetworkReply *reply);
    void slot_getMeetingRoomInviteMemberFinish(QNetworkReply *reply);
    void slot_getMeetingLinkInfoFinish(QNetworkReply *reply);
    void slot_startPreMeetingRoomFinish(QNetworkReply *reply);

private:
    void send(const QString &key, const QString &body,
              void (HttpMeetingAppoint::*replySlot)(QNetworkReply *));
    // The entry line, the reply taken and the result line; nothing once the
    // call has ended.
    std::optional<ServiceClientCall::Reply> takeReply(QNetworkReply *reply, const char *slotName,
                                                      const char *resultPrefix);
    // Releases the client after its one signal; the exit line.
    void finish(const char *slotName);

    ServiceClientCall m_call; // holds the request's session
    int nType = 0;
};
