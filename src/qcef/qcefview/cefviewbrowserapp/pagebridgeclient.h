#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCefViewPage;
struct PageKind;

// The object "QCefClient" on a page's web channel, which only the bridge's
// isolated world reaches: the frames of the page that hold page kinds, their
// calls (InvokeMethodNotify), their queries, and the events and answers that
// go back (TriggerEventNotify, queryAnswered). GUI thread only.
class PageBridgeClient : public QObject
{
    Q_OBJECT

public:
    // The error of a query no view took (its frame unknown, its view gone,
    // its request beyond the bound of a page call's text).
    static constexpr int kQueryNotTaken = -1;
    // The error of a query past the most a page may leave unanswered.
    static constexpr int kTooManyQueries = -2;
    static constexpr int kMaxPendingQueries = 256;

    explicit PageBridgeClient(QCefViewPage *page);

    // Whether the frame is registered, and holds a kind with that call tag
    // whose functions (and call filter) hold the method.
    bool holdsCall(int frameId, const QString &callTag, const QString &method) const;
    bool hasFrame(int frameId) const { return m_frames.contains(frameId); }
    QList<int> frameIds() const { return m_frames.keys(); }
    // Every frame is gone (a new main document, a dead renderer); their
    // queries are cancelled.
    void forgetFrames();
    // The main frame is on its way to another document: its queries are
    // cancelled and events wait for the next document; the frames stay
    // registered until that document connects (documentStarted), as a
    // navigation that never commits leaves them in place.
    void leaveDocument();
    // The page's pending queries are cancelled, its frames stay (a main-frame
    // navigation that was refused).
    void cancelQueries();
    // Whether the main frame's document has connected.
    bool isDocumentConnected() const { return m_documentConnected; }
    // Sends an event to the page's frames. The page's script may connect its
    // channel only after its load has ended, so an event sent while no
    // document has said it connected (a view answering the end of a load at
    // once) waits and goes when the next document says so, and only then: a
    // script that has connected but not yet said so would get it twice.
    void sendEvent(const QJsonObject &message);

public slots:
    // A new main-frame document connected: the old one's frames are gone.
    void documentStarted();
    // Kinds that are not rows of the bridge, or whose page test the address
    // fails, are dropped; a frame left without kinds is not registered.
    void registerFrame(int frameId, const QStringList &kinds, const QString &address);
    void unregisterFrame(int frameId);
    void InvokeMethodNotify(const QJsonObject &message);
    void query(int frameId, int pageQueryId, const QString &request, bool persistent);
    void cancelQuery(int frameId, int pageQueryId);

signals:
    void TriggerEventNotify(const QJsonObject &message);
    void queryAnswered(int frameId, int pageQueryId, bool success, int error,
                       const QString &response);
    // A call passed on to the view, with the tag it carried.
    void invokeAccepted(const QString &callTag, const QString &method);

private:
    QCefViewPage *page() const;

    QHash<int, QList<int>> m_frames; // frame id -> rows of the kinds it holds
    bool m_documentConnected = false;
    QList<QJsonObject> m_heldEvents; // sent while no document was connected
};
