#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class CCefWindow;
class QCefViewPage;

// The page queries of one view that were passed to it and not yet answered
// or cancelled: each id (positive, unique in the process) names the frame and
// the page's own query it answers. A query is answered at most once, also a
// persistent one. GUI thread only.
class QCefQueryHandler : public QObject
{
    Q_OBJECT

public:
    explicit QCefQueryHandler(CCefWindow *window, QObject *parent = nullptr);

    // A page's query: kept and passed to the view. False when the relay is gone.
    bool OnQuery(QCefViewPage *page, int frameId, int pageQueryId, const QString &request,
                 bool persistent);
    // The page cancelled it: later answers find nothing.
    void OnQueryCanceled(QCefViewPage *page, int frameId, int pageQueryId);
    // True when the query was pending: the page gets the answer.
    bool Answer(qint64 queryId, bool success, const QString &response, int error);

    // The frame, or every frame of the page, is gone.
    void cancelFrame(QCefViewPage *page, int frameId);
    void cancelPage(QCefViewPage *page);
    int pendingCount() const { return m_pending.size(); }
    int pendingCount(const QCefViewPage *page) const;

private:
    struct Pending
    {
        QPointer<QCefViewPage> page;
        int frameId = 0;
        int pageQueryId = 0;
    };

    QPointer<CCefWindow> m_window;
    QMap<qint64, Pending> m_pending;
};
