/*
 * Carries calls between a web page and Qt in both directions. A call from the page reaches
 * onInvokeMethodNotify() as a name with arguments; the name is looked up in one shared table, and
 * the matching entry emits its signal on this view. Answers go back as scripts, which the result
 * methods build and pass to runJsProc(), while setMailShareJid() and changeColor() broadcast
 * events instead. Load, life-span and popup notices are passed on as signals, and URL and query
 * requests go to PageViewSupport. The class adds no fields, so nothing is remembered between
 * calls.
 */
#include "qcefview/qmailcefview.h"

#include "qcefview/pageviewsupport.h"

#include <QColor>
#include <QRandomGenerator>

#include <functional>
#include <vector>

namespace {

// One page name: the argument count it needs (-1: any) and what it raises.
struct MailCall
{
    // Compared with the page's call letter for letter, capitals included, so a name such as
    // "callbackToMoblieMethod" has to stay exactly as the page spells it.
    const char *name;
    int count;
    // Gets the view at the moment of the call, because the table is shared by all views and its
    // functions capture none.
    std::function<void(QMailCefView *view, const QVariantList &arguments)> raise;
};

// A position past the end gives an invalid QVariant, which toInt() turns into 0, as it does text
// that is no number. The signal still goes out: "slot_mailShare" with the single argument "abc"
// raises signal_mailShare(0).
int intAt(const QVariantList &arguments, int position)
{
    return arguments.value(position).toInt();
}

// A missing position, or a value with no text form such as a map, becomes an empty string.
QString textAt(const QVariantList &arguments, int position)
{
    return arguments.value(position).toString();
}

// A number is true unless it is 0. A string is false only when empty, "0" or "false" in any mix of
// capitals, so "no" counts as true.
bool boolAt(const QVariantList &arguments, int position)
{
    return arguments.value(position).toBool();
}

using V = QMailCefView;
using A = QVariantList;

// In the order the names are compared; the first equal name decides.
const std::vector<MailCall> &mailCalls()
{
    // Built on the first call and then kept for the life of the program. Qt's signals are public
    // members, which lets these functions outside the class emit them.
    static const std::vector<MailCall> calls {
        { "slot_mailShare", 1, [](V *v, const A &a) { emit v->signal_mailShare(intAt(a, 0)); } },
        { "slot_onLineDocShare", 1,
          [](V *v, const A &a) { emit v->signal_onLineDocShare(intAt(a, 0)); } },
        { "slot_scheduleSelect", 1,
          [](V *v, const A &a) { emit v->signal_scheduleSelect(intAt(a, 0)); } },
        { "joinMeeting", 2,
          [](V *v, const A &a) { emit v->signal_joinMeeting(intAt(a, 0), textAt(a, 1)); } },
        { "startMeeting", 3,
          [](V *v, const A &a) {
              emit v->signal_startMeeting(intAt(a, 0), textAt(a, 1), textAt(a, 2));
          } },
        { "selectUserList", 1,
          [](V *v, const A &a) { emit v->signal_selectUserList(intAt(a, 0)); } },
        { "shareMeetingToChats", 2,
          [](V *v, const A &a) { emit v->signal_shareMeetingToChat(intAt(a, 0), textAt(a, 1)); } },
        { "setExpand", 1, [](V *v, const A &a) { emit v->signal_isExpanded(boolAt(a, 0)); } },
        { "noticeMessage", 1,
          [](V *v, const A &a) { emit v->signal_noticeMessage(textAt(a, 0)); } },
        { "slot_retImage", 1, [](V *v, const A &a) { emit v->signal_retImage(textAt(a, 0)); } },
        { "slot_roamingRecordSelect", -1,
          [](V *v, const A &) { emit v->signal_roamingRecordSelect(); } },
        { "slot_getLoginUID", -1, [](V *v, const A &) { emit v->signal_getLoginUID(); } },
        { "callbackToMoblieMethod", -1, [](V *v, const A &) { emit v->signal_callBackClose(); } },
        { "closeBrowser", -1, [](V *v, const A &) { emit v->signal_callBackClose(); } },
        { "slot_openGloryHall", -1,
          [](V *v, const A &a) {
              // The count is left open in this entry but still matters: exactly one argument is
              // passed on as text, while none, two or more give an empty string.
              emit v->signal_openGloryHall(a.size() == 1 ? textAt(a, 0) : QString());
          } },
        { "startMailShareUI", 1,
          [](V *v, const A &a) { emit v->signal_startMailShareUI(intAt(a, 0)); } },
        { "startOnlineDocShareUI", 1,
          [](V *v, const A &a) { emit v->signal_startOnlineDocShareUI(intAt(a, 0)); } },
        { "startScheduleSelectUI", 1,
          [](V *v, const A &a) { emit v->signal_startScheduleSelectUI(intAt(a, 0)); } },
        { "startRoamingRecordUI", -1,
          [](V *v, const A &) { emit v->signal_startRoamingRecordUI(); } },
        { "startSelectUserUI", 1,
          [](V *v, const A &a) { emit v->signal_startSelectUserUI(intAt(a, 0)); } },
        { "getCurrentUserInfo", -1, [](V *v, const A &) { emit v->signal_getCurrentUserInfo(); } },
        { "close", -1, [](V *v, const A &) { emit v->signal_close(); } },
        { "startGloryHallUI", 1,
          [](V *v, const A &a) { emit v->signal_startGloryHallUI(textAt(a, 0)); } },
        { "startJoinMeetingUI", 2,
          [](V *v, const A &a) { emit v->signal_startJoinMeetingUI(intAt(a, 0), textAt(a, 1)); } },
        { "startCreateMeetingUI", 3,
          [](V *v, const A &a) {
              emit v->signal_startCreateMeetingUI(intAt(a, 0), textAt(a, 1), textAt(a, 2));
          } },
        { "startMeetingToChatUI", 2,
          [](V *v, const A &a) {
              emit v->signal_startMeetingToChatUI(intAt(a, 0), textAt(a, 1));
          } },
        { "startScheduleExpandUI", 1,
          [](V *v, const A &a) { emit v->signal_startScheduleExpandUI(boolAt(a, 0)); } },
        { "startNoticeMessageUI", 1,
          [](V *v, const A &a) { emit v->signal_startNoticeMessageUI(textAt(a, 0)); } },
    };
    return calls;
}

} // namespace

QMailCefView::QMailCefView(QWidget *parent)
    : QCefView(parent)
{ }

QMailCefView::QMailCefView(bool flag, QWidget *parent)
    : QCefView(flag, parent)
{ }

QMailCefView::QMailCefView(bool flag, const QString &url, QWidget *parent)
    : QCefView(flag, url, parent)
{ }

QMailCefView::~QMailCefView() = default;

// The result methods below all go through here, so the two names handed to runScript() are the
// same for every answer.
void QMailCefView::runJsProc(const QString &js)
{
    PageViewSupport::runScript(this, "MailEvent", QStringLiteral("Mail"), js);
}

// getResultJson() packs the code and the data together, and resultScript() builds the script from
// that and the function name. The name is plain text, so renaming this C++ method does not change
// which page function is called.
void QMailCefView::onStartSelectContactUIResult(int code, const Json::Value &data)
{
    runJsProc(PageViewSupport::resultScript(QStringLiteral("onStartSelectContactUIResult"),
                                            getResultJson(code, data)));
}

void QMailCefView::onGetCurrentUserInfoResult(int code, const Json::Value &data)
{
    runJsProc(PageViewSupport::resultScript(QStringLiteral("onGetCurrentUserInfoResult"),
                                            getResultJson(code, data)));
}

// Virtual, so a subclass can give another answer; this version packs it the same way as the two
// above.
void QMailCefView::onGetAuthListResult(int code, const Json::Value &data)
{
    runJsProc(PageViewSupport::resultScript(QStringLiteral("onGetAuthListResult"),
                                            getResultJson(code, data)));
}

void QMailCefView::setMailShareJid(const QString &mailNotifyUserIds, const QString &groupId)
{
    QCefEvent event("setMailShareJidEvent");
    event.setStringProperty("mailNotifyUserIds", mailNotifyUserIds);
    event.setStringProperty("groupId", groupId);
    // The result is dropped on purpose, so the caller does not learn whether the event was sent.
    static_cast<void>(broadcastEvent(QStringLiteral("Mail"), event));
}

void QMailCefView::changeColor()
{
    // Within 0 to 32767, so the colour stays between #000000 and #007fff.
    const auto value = static_cast<QRgb>(QRandomGenerator::global()->bounded(32768));
    QCefEvent event("colorChangedEvent");
    // QColor ignores the alpha bits of a QRgb, so the empty top byte does no harm, and name()
    // writes six digits: 4660, which is 0x1234, becomes "#001234".
    event.setStringProperty("color", QColor(value).name());
    static_cast<void>(broadcastEvent(QStringLiteral("colorChange"), event));
}

void QMailCefView::onLoadStart()
{
    emit loadStart();
}

// Listeners get only the verdict of loadSucceeded(), not the status code itself.
void QMailCefView::onLoadEnd(int httpStatusCode)
{
    emit loadFinished(PageViewSupport::loadSucceeded(httpStatusCode));
}

void QMailCefView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    emit loadError(errorCode, errorMsg, failedUrl);
}

// Only the fact that a request came is noted; the address is not used.
void QMailCefView::onQCefUrlRequest(const QString &url)
{
    Q_UNUSED(url);
    PageViewSupport::noteUrlRequest();
}

void QMailCefView::onQCefQueryRequest(const QCefQuery &query)
{
    PageViewSupport::answerQuery(this, query);
}

// Searches the table from the top. "joinMeeting" with 2 and "88" raises signal_joinMeeting(2,
// "88"); with three arguments it raises nothing, and a name that is not in the table is dropped
// without notice. The ids are ignored, so it makes no difference which frame called.
void QMailCefView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                        const QVariantList &arguments)
{
    Q_UNUSED(browserId);
    Q_UNUSED(frameId);
    for (const MailCall &call : mailCalls()) {
        if (method != QLatin1String(call.name))
            continue;
        // A wrong count ends the search: no further name is tried.
        if (call.count < 0 || arguments.size() == call.count)
            call.raise(this, arguments);
        return;
    }
}

void QMailCefView::onNotifyBrowserLifeSpan(bool bResult)
{
    emit notifyBrowserLifeSpan(bResult);
}

void QMailCefView::onNotifyBrowserPopup(const QString &target_url)
{
    emit signal_notifyBrowserPopup(target_url);
}
