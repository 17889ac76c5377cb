#pragma once

#include <QAtomicInt>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

// The "qcef" scheme: registered before the application object exists and
// served on the shared profile by a handler that refuses every request.
namespace QCefViewDefaultSchemeHandler {

// The scheme's name, "qcef".
extern const char kSchemeName[];

// Registers the scheme with the engine (host syntax, CORS-enabled; not local,
// secure or CSP-exempt). Must run before the application object exists.
void registerScheme();

// Installs one handler for the scheme on the profile; false when the profile
// already has one.
bool registerSchemeFactory(QWebEngineProfile *profile);

// Fails every job with RequestDenied: the scheme serves no content. Nothing
// here knows the view a request came from, so the view's processUrlRequest
// path stays unused.
class SchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    explicit SchemeHandler(QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // Requests refused so far.
    int requestCount() const { return m_requests.loadRelaxed(); }

private:
    QAtomicInt m_requests;
};

} // namespace QCefViewDefaultSchemeHandler
