#pragma once

#include "records/feed/reminderdata.h"
#include "records/messages/httpresponsedata.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace Ui {
class RemidePage;
}
class CHttpGetThirdPartyRealLink;
class QLabel;
class QTimer;

// The reminder window that greets the user after login with the day's pages
// from the service: a birthday greeting, the hire anniversary with a button
// to its link, and event pictures (fetched when not yet on disk), each shown
// once across runs (the "/reminder/..." user settings). The user pages with
// the arrows, the Left and Right keys, and sees where he is by the markers.
// One window for the whole run, hidden when closed. GUI thread only.
class RemidePage : public QWidget
{
    Q_OBJECT

public:
    static RemidePage *instance();
    ~RemidePage() override;

    // Rebuilds every page from the list and shows the window (or closes it
    // when the list gives no page).
    void showReminders(const QList<ReminderData> &reminders);
    // Shows the page at the current position.
    void refreshPage();

public slots:
    void slot_closeButtonClick();
    void slot_closeContinueButtonClick();
    void slot_prePageClick();
    void slot_downloadFinished(const HttpResponseData &data);
    void slot_openLink();
    void slot_openHireLink();
    void slot_timeoutLoad();
    void slot_GetThirdPartyRealLinkFinish(bool bSuccess, const QString &strRealLink);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RemidePage();

    void clearPages();
    void addBirthdayPage(const ReminderData &reminder);
    void addHirePage(const ReminderData &reminder);
    // False when the entry adds no page now (stored, unusable or downloading).
    bool addEventPage(const ReminderData &reminder);
    QWidget *addPicturePage(const QString &path, const QString &link);
    void startPictureDownload(const ReminderData &reminder, const QString &path);
    void addMarker();
    void updateCursor();
    void updateArrows(int lastPosition);
    void centreOnDesktop();
    // Shows the window in the desktop's centre and stores the shown events.
    void showAndStoreEvents();
    void openCurrentPageLink();
    void openHireTarget(const QString &resolved);
    void releaseLinkResolver();

    Ui::RemidePage *ui;
    QPoint m_dragOffset;
    int m_nCurrentPos = 0;
    QList<QLabel *> m_markers;
    QList<int> m_pageOrder;
    QMap<QString, QString> m_pendingLinks;
    QMap<QString, QString> m_pendingIds;
    QMap<int, QString> m_pageLinks;
    QStringList m_shownEvents;
    QString m_textStyle;
    QString m_markerStyle;
    QString m_currentMarkerStyle;
    QString m_hireLink;
    QTimer *m_linkTimer = nullptr;

    bool m_hasBirthdayPage = false;
    // A press that moved the window is a drag, not a click on the page.
    bool m_dragMoved = false;
    // The resolver of the hire-link click under way; whichever of it and the
    // link timer answers first opens the page, the other is ignored.
    QPointer<CHttpGetThirdPartyRealLink> m_linkResolver;
    bool m_hireLinkPending = false;
};
