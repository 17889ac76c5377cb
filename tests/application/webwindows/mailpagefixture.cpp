/*
 * Serves a fake mail page through a FakeService and talks to it once a QCefView has loaded it.
 * serve() stores the HTML from page() under a path and returns the address to load. pageReady()
 * then tells when the page's functions can be reached, and run() hands the page a script and waits
 * for its value. Both go through pageOf(), which finds the web page behind a view.
 */
#include "mailpagefixture.h"

#include "fakeservice.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcefview.h"
#include "webpagewait.h"

namespace MailPageFixture {

QByteArray page(const QString &title)
{
    // One arg() call fills both %1 markers, in the title element and in the header. Each button's
    // id is the name of the bridge function it calls: slot_mailShare runs call('slot_mailShare',
    // [5]), and apply() spreads the array, so the call made is messageObject.slot_mailShare(5).
    return QStringLiteral(R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>%1</title>
<style>body { margin: 0; font: 15px sans-serif; color: #333; background: #fff; }
header { background: #2f6fdb; color: #fff; padding: 14px 18px; font-size: 20px; }
main { padding: 12px 18px; } button { margin: 3px; padding: 4px 8px; }</style>
<script>
window.received = [];
window.reverseImJsInterface = {
  onStartSelectContactUIResult: function (text) { received.push('contacts:' + text); }
};
function getShareMember(ids, room) { received.push('share:' + ids + '|' + room); }
function selectUserResult(text) { received.push('result:' + text); }
function selectUserInfo() { received.push('info:' + JSON.stringify(Array.prototype.slice.call(arguments))); }
function call(name, args) { messageObject[name].apply(messageObject, args); }
</script></head><body><header>%1</header><main>
<p>Inbox: 3 unread messages</p>
<button id="slot_mailShare" onclick="call(this.id, [5])">mail share</button>
<button id="slot_onLineDocShare" onclick="call(this.id, [3])">document share</button>
<button id="slot_scheduleSelect" onclick="call(this.id, [4])">schedule</button>
<button id="joinMeeting" onclick="call(this.id, [1, 'm-1'])">join meeting</button>
<button id="startMeeting" onclick="call(this.id, [1, 'topic', 'u1,u2'])">start meeting</button>
<button id="selectUserList" onclick="call(this.id, [6])">select users</button>
<button id="shareMeetingToChats" onclick="call(this.id, [1, 'p-1'])">share meeting</button>
<button id="setExpand" onclick="call(this.id, [true])">expand</button>
<button id="noticeMessage" onclick="call(this.id, ['saved'])">notice</button>
</main></body></html>)HTML")
        .arg(title)
        .toUtf8();
}

QString address(const QString &path)
{
    // The path must start with a slash, as nothing is put between it and the host.
    return QStringLiteral("http://") + kHost + path;
}

QString serve(FakeService *service, const QString &name, const QString &title)
{
    const QString path = QStringLiteral("/mail/") + name + QStringLiteral(".html");
    // The reply is in place before the address is returned, so a view may load it at once. The
    // name inbox gives the path /mail/inbox.html.
    service->setReply(kHost, path,
                      FakeReply().setBody(page(title)).addHeader("Content-Type", "text/html; charset=utf-8"));
    return address(path);
}

QWebEnginePage *pageOf(QCefView *view)
{
    // Without a browser handler under the view the result is null, which callers must check.
    auto *handler = view->findChild<QCefViewBrowserHandler *>();
    return handler ? handler->MainBrowser() : nullptr;
}

bool pageReady(QCefView *view)
{
    // The cast is unchecked and relies on the main browser being a QCefViewPage. The order of the
    // tests matters: the bridge needs a page, and the script is run only on a connected document.
    auto *page = static_cast<QCefViewPage *>(pageOf(view));
    // `call` is the last thing the page's script defines.
    return page && page->bridgeClient()->isDocumentConnected()
        && run(view, QStringLiteral("typeof call === 'function'")).toBool();
}

QVariant run(QCefView *view, const QString &script)
{
    QVariant value;
    // A missing page and a failed script give the same text, so a comparison that fails prints it.
    if (!pageOf(view) || !WebPageWait::runScript(pageOf(view), script, &value, kWait))
        return QStringLiteral("<no result>");
    return value;
}

} // namespace MailPageFixture
