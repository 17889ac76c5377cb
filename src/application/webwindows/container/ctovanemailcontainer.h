#pragma once

#include "frameless/framelesswindowframe.h"

#include <QMap>
#include <QString>
#include <QWidget>

struct AppointData;
class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class QUrl;

namespace Ui {
class CTovaneMailContainer;
}

// The window of the service's mail, calendar and online-document pages: the
// mail chrome under a frameless title bar, titled and sized by the kind of
// page (0 mail, 1 calendar, 2 documents, 3 group documents, 4 the compact
// calendar). It serves the page's requests (contact and participant
// selections, meetings, bookings, attachments) and tells its owner when it
// closes; it then deletes itself. A close from outside completes one
// event-loop turn later. GUI thread only.
class CTovaneMailContainer : public QWidget
{
    Q_OBJECT

public:
    explicit CTovaneMailContainer(int kind, QWidget *parent = nullptr);
    ~CTovaneMailContainer() override;

    // Loads the address, remembers it and the kind, and shows the window.
    void openUrl(const QString &url, int kind);
    // Saves the address's body at filePath: written beside it under a
    // temporary name and put in its place only once complete. Only http and
    // https addresses are fetched.
    void startDownload(const QString &url, const QString &filePath);
    void bringToFront();
    int hitTestEdges(int x, int y) const;
    void setEdgeCursor(int mask);

    int kind() const { return m_kind; }
    // The last address given to openUrl.
    QString address() const { return m_url; }
    bool isExpanded() const { return m_expanded; }
    // The downloads still running.
    int runningDownloads() const { return m_downloads.size(); }

    // The title key of a kind ("lumex" for a kind the container does not know).
    static const char *titleKey(int kind);
    // What the save dialog proposes for a resource name: a name with nothing
    // that leaves the folder, and the filter of its suffix.
    static QString proposedFileName(const QString &resourceName);
    static QString fileFilter(const QString &fileName);

signals:
    void signal_close(int nCurrentType);
    void signal_closeMail();

public slots:
    void slot_close();
    void slot_min();
    void slot_max();
    void slot_OpenUrlByLocal(QString strUrl);
    void slot_AttachmentDownLoad(QString strResourceName, QString strUrl);
    void slot_readyRead();
    void slot_downlaodFinished();
    void slot_mailShare(int nMaxCount);
    void slot_scheduleSelect(int nMaxCount);
    void slot_joinMeeting(int iMeetingType, QString strMeetingID);
    void slot_startMeeting(int iMeetingType, QString strScheduleContent, QString strDefaultUserList);
    void slot_selectUserList(int iPersonsLimited);
    void slot_shareMeetingToChat(int iMeetingType, QString strPreMeetingID);
    void slot_isExpanded(bool bIsExpanded);
    void slot_noticeMessage(QString strMessage);
    void slot_onLineDocShare(int nMaxCount);
    void slot_titleChanged(QString strTitle);
    void slot_startMailShareUI(int nMaxCount);
    void slot_startScheduleSelectUI(int nMaxCount);
    void slot_startSelectUserUI(int iPersonsLimited);
    void slot_startOnlineDocShareUI(int nMaxCount);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initWidget(int kind);
    void placeByKind(int kind);
    void setMaxButtonFace(bool maximised);
    bool resizingOff() const;

    // Page requests.
    void answerShareSelection(const QString &reply, bool asResult);
    void ensureMultimediaPlugin();
    void onPreLiveInfo(int code, const AppointData &data);
    void onShareLink(int code, const AppointData &data, int tag, int meetingKind, bool live);
    void showNotice(const QString &text);

    // Attachments.
    void finishDownload(QNetworkReply *reply, bool keep);
    void abortDownloads();

    Ui::CTovaneMailContainer *ui;
    FramelessWindowFrame m_frame;
    QNetworkAccessManager *m_network = nullptr;
    QMap<QNetworkReply *, QSaveFile *> m_downloads;
    int m_kind = 0;
    bool m_closeGuard = true;
    bool m_expanded = false;
    QString m_url;
};
