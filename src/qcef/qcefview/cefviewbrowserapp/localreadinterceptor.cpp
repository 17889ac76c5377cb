#include "qcefview/cefviewbrowserapp/localreadinterceptor.h"

#include "qcefview/cefviewbrowserapp/localpicturefolders.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"

namespace {

bool isLocalScheme(const QString &scheme)
{
    return scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
}

bool isNavigation(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
        return true;
    default:
        return false;
    }
}

// What a page only shows: a picture drawn from another folder may be shown,
// never anything it runs or reads as text.
bool isPicture(QWebEngineUrlRequestInfo::ResourceType type)
{
    return type == QWebEngineUrlRequestInfo::ResourceTypeImage
        || type == QWebEngineUrlRequestInfo::ResourceTypeMedia
        || type == QWebEngineUrlRequestInfo::ResourceTypeFavicon;
}

} // namespace

LocalReadInterceptor::LocalReadInterceptor(QCefViewPage *page)
    : QWebEngineUrlRequestInterceptor(page)
    , m_page(page)
{ }

bool LocalReadInterceptor::allows(QWebEngineUrlRequestInfo::ResourceType type,
                                  const QUrl &target, const QUrl &initiator, bool inPageFolder,
                                  bool inPictureFolder)
{
    if (!isLocalScheme(target.scheme()))
        return true;
    // The navigation policy judged the address; here, who asked for it: a
    // remote document (or a sandboxed one, of no origin) never opens a local
    // page, whatever page it sits in.
    if (isNavigation(type))
        return initiator.isEmpty() || isLocalScheme(initiator.scheme());
    if (!target.isLocalFile())
        return true;
    return inPageFolder || (isPicture(type) && inPictureFolder);
}

void LocalReadInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl target = info.requestUrl();
    const bool localFile = target.isLocalFile();
    const bool inPageFolder = localFile && m_page && m_page->isInPageFolder(target);
    bool inPictureFolder = false;
    if (localFile && !inPageFolder) {
        inPictureFolder = LocalPictureFolders::isBelowAny(
            LocalPictureFolders::canonicalFile(target.toLocalFile()),
            LocalPictureFolders::folders());
    }
    if (qEnvironmentVariableIsSet("TOVANE_DEBUG_INTERCEPT"))
        qWarning("intercept page=%p type=%d url=%s initiator=%s first=%s nav=%d", (void *)this,
                 int(info.resourceType()), qPrintable(target.toString()),
                 qPrintable(info.initiator().toString()), qPrintable(info.firstPartyUrl().toString()),
                 int(info.navigationType()));
    if (!allows(info.resourceType(), target, info.initiator(), inPageFolder, inPictureFolder))
        info.block(true);
}
