#include "qcefview/cefviewbrowserapp/localreadinterceptor.h"

#include "qcefview/ccefmanager.h"
#include "qcefview/cefviewbrowserapp/localpicturefolders.h"
#include "qcefview/cefviewbrowserapp/navigationpolicy.h"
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
// never anything it runs or reads as text. A text track comes as media: the
// file's content tells it apart.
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

bool LocalReadInterceptor::isProgramRequest(const QUrl &target) const
{
    if (m_page)
        return m_page->isProgramRequest(target);
    // The engine may show a page's load to the profile's interceptor first.
    for (QWebEnginePage *tracked : CCefManager::getInstance()->trackedPages()) {
        auto *page = qobject_cast<QCefViewPage *>(tracked);
        if (page && page->isProgramRequest(target))
            return true;
    }
    return false;
}

bool LocalReadInterceptor::allows(QWebEngineUrlRequestInfo::ResourceType type,
                                  const QUrl &target, const QUrl &initiator, bool byProgram,
                                  bool inPageFolder, bool inPictureFolder)
{
    if (!isLocalScheme(target.scheme()))
        return true;
    // Who asked: a remote document, or one of no origin (sandboxed, of any
    // site), never opens a local page or a program resource (the navigation
    // policy's own rule, which judged the address first), nor runs one,
    // whatever page it sits in.
    const bool byLocalDocument = isLocalScheme(initiator.scheme());
    if (isNavigation(type))
        return NavigationPolicy::opensLocalPage(target.scheme(), byProgram, byLocalDocument);
    if (!target.isLocalFile())
        return byLocalDocument;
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
        inPictureFolder = !inPageFolder
            && LocalPictureFolders::isBelowAny(file, LocalPictureFolders::folders())
            && LocalPictureFolders::isPictureOrMedia(file);
    }
    // Only a main-frame load the program itself started, marked where it
    // started, is the program's: no document asked for it. Any other request
    // without an initiator comes from a document of no origin.
    const bool byProgram = info.initiator().isEmpty()
        && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && isProgramRequest(target);
    if (!allows(info.resourceType(), target, info.initiator(), byProgram, inPageFolder,
                inPictureFolder))
        info.block(true);
}
