#include "qcefview/cefviewbrowserapp/schemehandlers/qcefviewdefaultschemehandler.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace QCefViewDefaultSchemeHandler {

const char kSchemeName[] = "qcef";

void registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(kSchemeName).name() == kSchemeName)
        return;
    QWebEngineUrlScheme scheme(kSchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // "Fetch-enabled" has no flag of its own in this engine.
    scheme.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

bool registerSchemeFactory(QWebEngineProfile *profile)
{
    if (profile->urlSchemeHandler(kSchemeName))
        return false;
    profile->installUrlSchemeHandler(kSchemeName, new SchemeHandler(profile));
    return true;
}

SchemeHandler::SchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    m_requests.fetchAndAddRelaxed(1);
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
}

} // namespace QCefViewDefaultSchemeHandler
