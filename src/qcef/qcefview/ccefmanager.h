#pragma once

#include "pagekind.h"
#include "qcefview/cookiestoremirror.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWebEngineProfile>

#include <memory>

class QCefViewBrowserApp;
class QWebEnginePage;


// Owns the embedded browser engine's life in this process. The first use
// starts the engine with the user's proxy from "newIMInfo.ini" and builds the
// one shared, off-the-record profile every view shows its pages on; later uses
// only count. The engine starts once per process: when the count has come back
// to 0, a new first use only counts again (the engine can neither start twice
// nor change its proxy while running). Used on the GUI thread only.
//
// The profile goes when the event loop has ended (aboutToQuit). Every page
// still alive then (views that outlive the event loop: singleton windows,
// pages waiting for a deferred delete) is deleted first, with the widget that
// shows it: a page must never outlive its profile.
class CCefManager : public QObject
{
    Q_OBJECT

public:
    static CCefManager *getInstance();

    // Before the application object exists: the shared OpenGL contexts the
    // engine needs and the "qcef" scheme. TovaneIM and the web tests call it.
    static void prepareApplication();

    // Takes one use of the engine; the first use of the process starts it.
    void initializeCef();
    // Gives one use back; the last one drops the browser application.
    void uninitializeCef();

    // Reads the proxy choice from the environment's "newIMInfo.ini". A type
    // outside 0..3 reads as 0; a group without a usable address or port counts
    // as no proxy, with one WARN line naming the group.
    void readProxySettings();
    int proxyType() const { return m_proxyType; }
    QString proxyIp() const { return m_proxyIp; }
    uint proxyPort() const { return m_proxyPort; }

    // The profile every view uses; null before the first use.
    QWebEngineProfile *sharedProfile() const { return m_profile; }
    // Called by every page made on the shared profile: deleted before the profile.
    void trackPage(QWebEnginePage *page);
    // The pages made on the shared profile and still alive.
    QList<QWebEnginePage *> trackedPages() const;
    // The profile's cookies as its store announced them; null before the first use.
    CookieStoreMirror *cookieMirror() const { return m_cookieMirror; }
    // The browser application while the engine has users; null otherwise.
    std::shared_ptr<QCefViewBrowserApp> browserApp() const { return m_app; }
    qint64 useCount() const { return m_useCount; }

    // The page kinds the bridge serves: the page-kind table unless a test
    // chose other rows. Documents created after the change use the new rows.
    const QVector<PageKind> &bridgeRows() const { return m_bridgeRows; }
    void setBridgeRows(const QVector<PageKind> &rows);

    // The engine's flag variable: what it held, then the switches.
    static QByteArray combinedEngineFlags(const QByteArray &existing, const QStringList &switches);

protected slots:
    void releaseCef();

private:
    CCefManager();
    void startEngine();
    // The bridge's two scripts, at document creation in every frame.
    void installBridgeScripts();
    // At the exit: the pages still alive, then the profile.
    void releaseProfile();

    std::shared_ptr<QCefViewBrowserApp> m_app;
    qint64 m_useCount = 0;
    QString m_proxyIp;
    quint32 m_proxyPort = 0;
    QString m_proxyUserName;
    QString m_proxyCode; // the proxy password: kept here only, never logged or passed on
    qint32 m_proxyType = 0;
    bool m_engineStarted = false;
    QPointer<QWebEngineProfile> m_profile;
    QPointer<CookieStoreMirror> m_cookieMirror;
    QList<QPointer<QWebEnginePage>> m_pages;
    QVector<PageKind> m_bridgeRows;
};
