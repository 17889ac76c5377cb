#pragma once

#include "monitor/httpmonitorrecord.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace Json {
class Value;
}
class CHttpSession;
class QNetworkReply;
class QTimer;
class UpdateIsSearching;
class UpgradeDialog;

// Asks the service whether a newer client exists and tells the login plug-in,
// the user and the main window's gray-release check what the reply means; when
// the user accepts, hands the download to the updater and ends the client.
// A top-level widget that is never shown: the parent of its search popup and
// boxes. The main window owns one for as long as it runs. Everything runs on
// the GUI thread; its dialogs run nested event loops.
class upGrade : public QWidget
{
    Q_OBJECT

public:
    explicit upGrade(QWidget *parent = nullptr);
    ~upGrade() override;

    // True while the new-version dialog or a result box runs.
    bool isDialogShown() const { return m_dialogShown; }
    void setManualCheck(bool manual) { m_manual = manual; }
    void setShowSearching(bool showSearching) { m_showSearching = showSearching; }
    void connectToServer(bool isAuto);

    QString getVersion();
    void jsonReceive(QString data);
    void showChangeLog();
    void showUpgradeLog();
    void showNewestVersion();
    void showQueryFailed();
    void submitLogoutReport();

    // The postponed offer's delay in seconds for a postpone time;
    // CommonFun::randomDelay unless a test sets another draw (empty restores).
    static void setDelayDrawForTests(std::function<qint64(qint64)> draw);

    // What the last parsed reply left, for the owner's tests.
    QString versionNo() const { return m_versionNo; }
    int versionSize() const { return m_versionSize; }
    qint64 postponeTime() const { return m_postponeTime; }
    int releaseType() const { return m_type; }
    UpdateIsSearching *searchingPopup() const { return m_searching; }
    QTimer *postponeTimer() const { return m_postponeTimer; }

public slots:
    void slot_finishGetVersion(QNetworkReply *reply);
    void slot_timeOut();
    void slot_writeTipVersion(bool ischeaked);
    void slot_download();
    void slot_logoutTimeout();

private:
    void readReply(const Json::Value &root);
    void offer();
    void runNewVersionDialog(bool forced);
    void showFailureBox(const QString &text);
    // The latest-version and query-failed boxes.
    void showResultBox(const QString &text, int icon, const QString &buttonText);
    QString usersInfoIni() const;

    bool m_manual = false;
    bool m_showSearching = true;
    bool m_isAuto = false;
    bool m_dialogShown = false;
    bool m_errorBoxShown = false;
    QString m_versionNo;
    QString m_isUpdate;
    QString m_url;
    QString m_classdownUrl;
    QString m_districtUrl;
    QString m_imName;
    QString m_changeLog;
    int m_versionSize = 0;
    qint64 m_postponeTime = 0;
    int m_type = -1;
    QString m_offeredVersion;
    bool m_grayNewer = false;

    UpdateIsSearching *m_searching = nullptr;
    UpgradeDialog *m_dialog = nullptr;
    QTimer *m_postponeTimer = nullptr;
    CHttpSession *m_session = nullptr;
    HttpMonitorRecord m_sample;
    qint64 m_requestStartMs = 0;
};
