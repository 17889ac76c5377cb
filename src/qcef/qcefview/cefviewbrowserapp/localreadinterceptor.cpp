#include "qcefview/cefviewbrowserapp/localreadinterceptor.h"

#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"

LocalReadInterceptor::LocalReadInterceptor(QCefViewPage *page)
    : QWebEngineUrlRequestInterceptor(page)
    , m_page(page)
{ }

void LocalReadInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeXhr
        && info.requestUrl().isLocalFile() && !m_page->isInPageFolder(info.requestUrl()))
        info.block(true);
}
