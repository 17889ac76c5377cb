#pragma once

#include "qcefview/qcefview.h"

// The view of the mail, calendar, online-document and meeting pages: their
// 28 calls become signals, and result scripts answer them. Exported for the
// plug-ins.
class QCEFVIEW_EXPORT QMailCefView : public QCefView
{
    Q_OBJECT

public:
    explicit QMailCefView(QWidget *parent = nullptr);
    QMailCefView(bool flag, QWidget *parent = nullptr);
    QMailCefView(bool flag, const QString &url, QWidget *parent = nullptr);
    ~QMailCefView() override;

    // Runs the script in the page; dropped before the page exists.
    void runJsProc(const QString &js);
    // Answer the page's contact picker and its request for the current user.
    void onStartSelectContactUIResult(int code, const Json::Value &data);
    void onGetCurrentUserInfoResult(int code, const Json::Value &data);
    // Sends the chosen recipients ("setMailShareJidEvent" under "Mail").
    void setMailShareJid(const QString &mailNotifyUserIds, const QString &groupId);
    // Sends a random colour ("colorChangedEvent" under "colorChange").
    void changeColor();

signals:
    void loadStart();
    void loadFinished(bool);
    void loadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    void notifyBrowserLifeSpan(bool result);
    void signal_mailShare(int nMaxCount);
    void signal_onLineDocShare(int nMaxCount);
    void signal_scheduleSelect(int nMaxCount);
    void signal_joinMeeting(int iMeetingType, QString strMeetingID);
    void signal_startMeeting(int iMeetingType, QString strScheduleContent,
                             QString strDefaultUserList);
    void signal_selectUserList(int iPersonsLimited);
    void signal_shareMeetingToChat(int iMeetingType, QString strPreMeetingID);
    void signal_isExpanded(bool bIsExpanded);
    void signal_noticeMessage(QString strMessage);
    void signal_retImage(const QString &data);
    void signal_roamingRecordSelect();
    void signal_getLoginUID();
    void signal_notifyBrowserPopup(const QString &target_url);
    void signal_callBackClose();
    void signal_openGloryHall(const QString &target_url);
    void signal_startMailShareUI(int nMaxCount);
    void signal_startOnlineDocShareUI(int nMaxCount);
    void signal_startScheduleSelectUI(int nMaxCount);
    void signal_startRoamingRecordUI();
    void signal_startSelectUserUI(int nMaxCount);
    void signal_getCurrentUserInfo();
    void signal_close();
    void signal_startGloryHallUI(const QString &strUrl);
    void signal_startJoinMeetingUI(int nType, const QString &strMeetingId);
    void signal_startCreateMeetingUI(int nType, const QString &strMeetingId,
                                     const QString &strJidLists);
    void signal_startMeetingToChatUI(int nType, const QString &strMeetingId);
    void signal_startScheduleExpandUI(bool bIsExpanded);
    void signal_startNoticeMessageUI(const QString &strMessage);

protected:
    // Overrides of the base's slots, reached through its meta-object: the
    // class adds no slots of its own.
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    void onQCefUrlRequest(const QString &url) override;
    void onQCefQueryRequest(const QCefQuery &query) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;
    void onNotifyBrowserLifeSpan(bool bResult) override;
    void onNotifyBrowserPopup(const QString &target_url) override;

    // Answers the page's request for the list of rights.
    virtual void onGetAuthListResult(int code, const Json::Value &data);
};
