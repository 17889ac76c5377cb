#pragma once

#include "qcefview/qcefevent.h"
#include "qcefview/qcefquery.h"
#include "qcefview/qcefviewexport.h"

#include <QIcon>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QWidget>

#include <memory>

namespace Json {
class Value;
}

class CefContextMenuHandler;
class CefDialogHandler;
class CefDisplayHandler;
class CefDownloadHandler;
class CefJSDialogHandler;
class CefKeyboardHandler;
class QWebEnginePage;

// The widget that shows one web page of the program or of a plug-in. The page
// shows in a page widget that fills the view; its load, title, address,
// progress, popup, link, crash and life-span reports reach the virtual slots
// below, queued, which the page views override. Plug-ins subclass it: its
// signals, slots and their order are part of what they build against.
class QCEFVIEW_EXPORT QCefView : public QWidget
{
    Q_OBJECT

public:
    enum WebAction {
        NoWebAction = -1,
        Back = 0,
        Forward,
        Stop,
        Reload,
        Cut,
        Copy,
        Paste,
        Undo,
        Redo,
        SelectAll,
        WebActionCount
    };
    Q_ENUM(WebAction)

    // A view without a page; loadUrl creates it later.
    explicit QCefView(QWidget *parent = nullptr);
    // A view on "about:blank". The flag copies the passport cookies first.
    QCefView(bool flag, QWidget *parent = nullptr);
    // A view on the URL, created at once.
    QCefView(bool flag, QString url, QWidget *parent = nullptr);
    ~QCefView() override;

    // Creates the page on the URL (replacing an earlier one). The flag copies
    // the passport cookies into the shared profile before the page exists.
    void loadUrl(bool flag, QString url);
    bool isbrowserStartInit() const;
    // Both load into the main page; once it has gone (it closed itself, or
    // its browsers were closed), into a new one.
    void navigateToUrl(const QString &url);
    // The HTML becomes the document shown at the URL.
    void navigateToString(const QString &content, const QString &url);
    bool browserCanGoBack();
    bool browserCanGoForward();
    void browserGoBack();
    void browserGoForward();
    bool browserIsLoading();
    void browserReload();
    void browserStopLoad();
    void triggerPageAction(QCefView::WebAction action);

    QString url();
    QString title() const;
    QIcon icon() const;
    // The page widget's native id; 0 without a page.
    unsigned int getCefWinId();

    // Each replaces the view's own rule for its kind from the next event on;
    // null restores it. Not owned: it must outlive its use. Without a page
    // they do nothing; setDownloadHandler never has an effect.
    void setContextMenuHandler(CefContextMenuHandler *handler);
    void setDialogHandler(CefDialogHandler *handler);
    void setDisplayHandler(CefDisplayHandler *handler);
    void setDownloadHandler(CefDownloadHandler *handler);
    void setJSDialogHandler(CefJSDialogHandler *handler);
    void setKeyboardHandler(CefKeyboardHandler *handler);

    // Sends the event to the frame's page kind under the tag: false for an
    // empty tag, without a page, or when no registered frame has that id.
    bool triggerEvent(int frameId, const QString &tag, const QCefEvent &event);
    // The same to every frame holding the tag's kind.
    bool broadcastEvent(const QString &tag, const QCefEvent &event);
    // Answers the query with what setResponseResult stored on it; false
    // without a page or when the query is no longer pending.
    bool responseQCefQuery(const QCefQuery &query);

    // {"code":code,"data":value} for code >= 0, {"code":code,"error":value}
    // otherwise; compact, no final line feed.
    QString getResultJson(int code, const Json::Value &value) const;
    // One cookieAdded per cookie of the shared profile with a name and a value.
    void VisitAllCookies();
    // showHtmlImg(image, the page's HTML) follows.
    void toHtmlImg(const QString &image);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void linkClicked(const QUrl &url);
    void renderProcessTerminated(int status);
    void loadingProgress(int progress);
    void cookieAdded(const QString &cookie_name, const QString &cookie_value);
    void titleChange(const QString &title_);
    void urlChange(const QString &url_);
    void loadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);

protected slots:
    virtual void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    virtual void onLoadStart();
    virtual void onUpLoadfile(QStringList accept_filters);
    virtual void onLoadEnd(int httpStatusCode);
    virtual void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    virtual void onQCefUrlRequest(const QString &url);
    virtual void onQCefQueryRequest(const QCefQuery &query);
    virtual void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                      const QVariantList &arguments);
    virtual void onNotifyBrowserLifeSpan(bool bResult);
    virtual void onNotifyBrowserPopup(const QString &target_url);
    virtual void showHtmlImg(const QString &image, const QString &content);
    void openlinkClicked(const QString &link_url);
    void slot_renderProcessTerminated(int status);
    void slot_urlChange(const QString &title);
    void slot_titleChange(const QString &title);
    void slot_loadingProgressChange(int progess);
    void slot_cookieAdded(const QString &cookie_name, const QString &cookie_value);
    virtual void contentsSizeChanged(QSize size);

protected:
    // The main page once announced; null before and without a page.
    QWebEnginePage *mainPage() const;
    void changeEvent(QEvent *event) override;
    // Takes ParentAboutToChange, which QWidget does not pass to changeEvent.
    bool event(QEvent *event) override;

private:
    class Implementation;

    void createBrowser(bool flag, const QString &url, bool connectAll);

    QString m_title;
    QString m_url;
    std::unique_ptr<Implementation> m_implementation;
};
