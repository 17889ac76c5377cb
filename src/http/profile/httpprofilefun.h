#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"
#include "records/contacts/labeldata.h"
#include "records/contacts/vcardinfo.h"
#include "records/messages/httpresponsedata.h"
#include "records/services/userresourcedata.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class CHttpSession;
class HttpReplyReader;
class QNetworkReply;
class QTimer;

// The client of the service's user-profile endpoints: a user's vCard, the
// edit of the own vCard, e-mail look-ups, the login record, the default head
// picture, user labels and the user source of an agent session.
//
// One request per client: the facade (or another caller) makes a client,
// calls one operation and hears exactly one result signal; then the client
// is gone. A request is sent at most four times: a failed status and the
// client's 10 s time-out both re-send it while the attempt counter allows.
// Every attempt goes to the monitor as a sample (the login record and the
// head picture excepted); some refusals of the service also as business
// errors. Status 302 asks the passport holder to refresh the login, 480
// tells it the login has expired, and ends the request with its failure.
class HttpProfileFun : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    explicit HttpProfileFun(QObject *parent = nullptr);
    ~HttpProfileFun() override;

    void getVcard(const QString &userId, int fullVersion);
    void updateVcard(const QString &vCardJson);
    void getEmails(const QString &ids, bool isRoom);
    // An empty source is sent as "pc".
    void recordUserLoginInfo(const QString &dcType);
    void createDefaultHeadImage();
    // Emits the labels only when `confirm` is "1".
    void getUserLabels(const QString &userId, const QString &confirm);
    // `labelflag` "0" sends `friendOrForm` as the friend's id, "1" as the label
    // form; any other flag sends an empty body.
    void addUserLabels(const QString &labelflag, const QString &label, const QString &userId,
                       const QString &friendOrForm);
    void deleteLabel(const QString &labelId, const QString &userId);
    void confirmLabel(const QString &labelId, const QString &userId);
    void getUserResource(const QString &agentSessionId);
    // Downloads the stored picture `fileName` to `savedName` through the
    // file-transfer client; "abc" is asked for as "abc.jpg", and a saved name
    // without "." gets ".jpg". The owner id and the tag come back in
    // signal_downloadAvatarFinished.
    void downloadAvatar(const QString &ownerId, const QString &fileName, const QString &savedName,
                        int tag);

signals:
    void signal_getVcardInfoSuccess(const QString &username);
    void signal_getVcardInfo(const VcardInfo &info);
    void signal_getVcardInfoFail(const QString &username);
    void signal_updateVcard();
    void signal_updateVcardFail(const QString &strCode);
    void signal_getConfirmLabels(const QString &jid, const QMap<QString, QString> &labels);
    void signal_getUserLabelsFail();
    void signal_addUserLabels(const LabelData &label);
    void signal_addUserLabelsFail();
    void signal_deleteLabel();
    void signal_deleteLabelFail();
    void signal_confirmLabel();
    void signal_confirmLabelFail();
    void signal_downloadAvatarFinished(const HttpResponseData &response);
    void signal_getEmailResult(const QString &strEmail, const QString &strJId);
    void signal_recordUserLoginInfoFinished(bool bResult);
    void signal_UserResourceData(const UserResourceData &resourceData);
    void signal_createDefaultHeadImage(int nCode);

private slots:
    void slot_timeout();
    void slot_getVcardFinished(QNetworkReply *pReply);
    void slot_updateVcardFinished(QNetworkReply *pReply);
    void slot_getUserLabelsFinished(QNetworkReply *pReply);
    void slot_addUserLabelsFinished(QNetworkReply *pReply);
    void slot_deleteLabelFinished(QNetworkReply *pReply);
    void slot_confirmLabelFinished(QNetworkReply *pReply);
    void slot_getEmailsFinished(QNetworkReply *pReply);
    void slot_recordUserLoginInfoFinished(QNetworkReply *pReply);
    void slot_getUserResourceFinished(QNetworkReply *pReply);
    void slot_createDefaultHeadImageFinished(QNetworkReply *pReply);

private:
    // The request kinds; 6 is not used.
    enum Kind {
        KindVcard = 0,
        KindUpdateVcard = 1,
        KindGetLabels = 2,
        KindAddLabel = 3,
        KindDeleteLabel = 4,
        KindConfirmLabel = 5,
        KindEmails = 7,
        KindLoginRecord = 8,
        KindUserResource = 9,
        KindCount = 10,
        KindHeadImage = -1, // leaves m_funType as it is
    };
    using ReplySlot = void (HttpProfileFun::*)(QNetworkReply *);
    using Fields = QList<QPair<QString, QString>>;

    void issue(int kind, const QString &url, const Fields &fields, ReplySlot slot);
    // The common start of every reply slot: the timer stopped, the reply read,
    // timed and freed. No value when the request has already had its last
    // word (a late reply changes nothing).
    std::optional<HttpReplyReader> takeReply(int kind, QNetworkReply *reply);
    void setNetworkError(const HttpReplyReader &reader);
    // Logs the failure and re-sends the request, or ends it with its failure
    // once the attempts are used up.
    void errorPath(int kind, const HttpReplyReader &reader, const QString &logPrefix,
                   bool setErrorFields);
    void reissue(int kind);
    void emitFailure(int kind, const QString &updateCode);
    void finishLabelReply(int kind, QNetworkReply *reply);
    void readLabelReply(int kind, const HttpReplyReader &reader);
    // The request's last word: no further reply or time-out counts.
    void finish();
    // The passport holder's hooks; nothing without a context.
    void refreshLogin();
    void loginExpired();
    void reportSample();
    // A non-zero code of the service, into the sample.
    void noteRefusal(int code, const QString &body);
    void reportBusinessError(const QString &tag, const QString &body);

    CHttpSession *m_session;
    QNetworkReply *m_replies[KindCount] = {};
    int m_funType = KindVcard;
    int m_count = 1;
    QTimer *m_timer;
    QString m_vcardJson;
    QString m_vcardUserId;
    int m_fullVersion = 0;
    QString m_labelUserId;
    QString m_confirm;
    QString m_labelFlag;
    QString m_label;
    QString m_friendOrForm;
    QString m_labelId;
    HttpMonitorRecord m_monitorRecord;
    qint64 m_startMs = 0;
    QString m_emailIds;
    bool m_isRoom = false;
    QString m_loginSource;
    QString m_agentSessionId;
    BusinessErrorRecord m_businessError;
    bool m_finished = false;
};
