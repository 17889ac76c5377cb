#include "qcefview/cefviewbrowserapp/localreadinterceptor.h"

#include "qcefview/ccefmanager.h"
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

LocalReadInterceptor::LocalReadInterceptor(QCefViewPage *page, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_page(page)
{ }

QStringList LocalReadInterceptor::pageFoldersFor(const QUrl &topDocument) const
{
    if (m_page)
        return m_page->pageFolders();
    QStringList folders;
    const QUrl document = topDocument.adjusted(QUrl::RemoveFragment);
    for (QWebEnginePage *tracked : CCefManager::getInstance()->trackedPages()) {
        const auto *page = qobject_cast<QCefViewPage *>(tracked);
        if (page && page->url().adjusted(QUrl::RemoveFragment) == document)
            folders += page->pageFolders();
    }
    return folders;
}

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
    bool inPageFolder = false;
    bool inPictureFolder = false;
    if (target.isLocalFile()) {
        const QString file = LocalPictureFolders::canonicalFile(target.toLocalFile());
        inPageFolder
            = LocalPictureFolders::isBelowAny(file, pageFoldersFor(info.firstPartyUrl()));
        inPictureFolder
            = !inPageFolder && LocalPictureFolders::isBelowAny(file, LocalPictureFolders::folders());
    }
    if (!allows(info.resourceType(), target, info.initiator(), inPageFolder, inPictureFolder))
        info.block(true);
}
