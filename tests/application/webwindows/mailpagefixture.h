#pragma once

#include "recordinglauncher.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class FakeService;
class QCefView;
class QWebEnginePage;

// The mail page the chrome tests load from the mail site: it records every
// call the program makes into it (window.received) and has a button per
// bridge function it may call.
namespace MailPageFixture {

constexpr int kWait = 30000;
const QString kHost = QStringLiteral("mail-site.pre.tovane.test");

QByteArray page(const QString &title);
// Serves the page at http://<mail site>/mail/<name>.html; its address.
QString serve(FakeService *service, const QString &name, const QString &title);
QString address(const QString &path);

QWebEnginePage *pageOf(QCefView *view);
// The page's bridge has connected and its own script has run. The bridge
// connects as the document is made, which can be before the page's script has
// arrived: calls into the page before then find none of its functions.
bool pageReady(QCefView *view);
// The script's value, or "<no result>".
QVariant run(QCefView *view, const QString &script);

} // namespace MailPageFixture
