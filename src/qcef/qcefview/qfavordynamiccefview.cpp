/*
 * Turns the calls of a page into signals of the view. A call arrives as a method name with a list
 * of arguments; JsSlotRegistry maps the name to a row number, and the switch raises the signal for
 * that row, or saves a picture for row 8. Load, life-span and popup reports become signals too,
 * while queries are answered through PageViewSupport.
 */
#include "qcefview/qfavordynamiccefview.h"

#include "qcefview/jsslotregistry.h"
#include "qcefview/pageviewsupport.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/pictureexport.h"

QFavorDynamicCefView::QFavorDynamicCefView(QWidget *parent)
    : QCefView(parent)
{ }

QFavorDynamicCefView::QFavorDynamicCefView(bool flag, const QString &url, QWidget *parent)
    : QCefView(flag, url, parent)
{ }

QFavorDynamicCefView::QFavorDynamicCefView(bool flag, QWidget *parent)
    : QCefView(flag, parent)
{ }

QFavorDynamicCefView::~QFavorDynamicCefView() = default;

void QFavorDynamicCefView::runJsProc(const QString &js)
{
    // The tag and the name differ from those of QCommCefView, though both views go through the
    // same helper.
    PageViewSupport::runScript(this, "FavorCefEvent", QStringLiteral("FavorDynamic"), js);
}

void QFavorDynamicCefView::onLoadStart()
{
    emit loadStart();
}

void QFavorDynamicCefView::onLoadEnd(int httpStatusCode)
{
    emit loadFinished(PageViewSupport::loadSucceeded(httpStatusCode));
}

void QFavorDynamicCefView::onLoadError(int errorCode, const QString &errorMsg,
                                       const QString &failedUrl)
{
    emit loadError(errorCode, errorMsg, failedUrl);
}

void QFavorDynamicCefView::onQCefUrlRequest(const QString &url)
{
    Q_UNUSED(url);
    PageViewSupport::noteUrlRequest();
}

void QFavorDynamicCefView::onQCefQueryRequest(const QCefQuery &query)
{
    PageViewSupport::answerQuery(this, query);
}

void QFavorDynamicCefView::onNotifyBrowserLifeSpan(bool bResult)
{
    emit notifyBrowserLifeSpan(bResult);
}

void QFavorDynamicCefView::onNotifyBrowserPopup(const QString &target_url)
{
    emit signal_notifyBrowserPopup(target_url);
}

void QFavorDynamicCefView::showHtmlImg(const QString &image, const QString &content)
{
    // Ends the round trip begun by toHtmlImg: the image text given there comes back together with
    // the page's HTML.
    emit signal_showHtmlImg(image, content);
}

// The case labels are row numbers of the registry's table, so the two must change together.
// Arguments are taken by position and a short list is accepted: a row 7 call with only "abc"
// raises signal_showTextMenu("abc", ""). Surplus arguments are ignored.
void QFavorDynamicCefView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                                const QVariantList &arguments)
{
    Q_UNUSED(browserId);
    Q_UNUSED(frameId);
    // A position the page did not pass reads as an empty text.
    const auto text = [&arguments](int position) { return arguments.value(position).toString(); };
    // Rows 5, 11 to 14, 17 to 20 and absent names do nothing.
    switch (JsSlotRegistry::instance()->favorDynamicSlotIndex(method)) {
    case 0:
        emit signal_showFriendDynamic(text(0), text(1));
        break;
    case 1:
        emit signal_showVcard(text(0));
        break;
    case 2:
        emit signal_showChatDialog(text(0));
        break;
    case 3:
        emit signal_showNoticePage();
        break;
    case 4:
        emit signal_viewImage(text(0));
        break;
    case 6:
        emit signal_showImageMenu(text(0));
        break;
    case 7:
        emit signal_showTextMenu(text(0), text(1));
        break;
    case 8: {
        // What the page itself reaches: its own folders and the pictures the
        // program shows.
        const auto *page = static_cast<QCefViewPage *>(mainPage());
        // mainPage() is null until the page is announced, and the folder list is then empty. The
        // static cast relies on the main page being a QCefViewPage, the type the implementation
        // creates.
        PictureExport::saveShownPicture(text(0), page ? page->pageFolders() : QStringList());
        break;
    }
    case 9:
        emit signal_showShareTopic(text(0));
        break;
    case 10:
        emit signal_showShareService(text(0));
        break;
    case 15:
        // The order is that of the signal's parameters: id, path, rotate.
        emit signal_showVedio(text(0), text(1), text(2));
        break;
    case 16:
        emit signal_downloadVedioPhoto(text(0), text(1));
        break;
    case 21:
        emit signal_showVoteDetail(text(0), text(1), text(2));
        break;
    case 22:
        emit signal_showShareLink(text(0));
        break;
    default:
        break;
    }
}
