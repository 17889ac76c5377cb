/*
 * Maps numeric event codes from the bus to calls on the main window. A handler unpacks its
 * arguments from the event's payload in the order the sender wrote them and passes them to the
 * window; those that answer a question overwrite the payload with the reply. Widths, sizes and
 * points are first brought within the screen by PayloadBounds, and records sent as a heap address
 * are taken over and freed. add() puts the table on the bus and does not touch the window itself.
 */
#include "operationeventrows.h"

#include "baseevent.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "inboundpayload.h"
#include "payloadbounds.h"
#include "records/account/cloudemotiondata.h"
#include "records/contacts/mucdata.h"
#include "records/messages/messagedata.h"
#include "window/cmainwindownew.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>

namespace {

// Looked up when an event arrives, not when the rows are added. The handlers use the result
// without a null test, so they count on instance() giving a window by then.
CMainWindowNew *window()
{
    return CMainWindowNew::instance();
}

// The primary screen's area without the task bar, as the window's own frame
// rules take it.
QRect availableArea()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    // Without a screen the null rectangle has width and height 0, so lengths bounded by it come
    // out as 0.
    return primary ? primary->availableGeometry() : QRect();
}

// Every screen together, in global coordinates.
QRect desktopArea()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    // The left or top may be negative, for instance when a second screen stands to the left of the
    // primary one.
    return primary ? primary->virtualGeometry() : QRect();
}

void rowOpenChat(BaseEvent *event)
{
    QString jid;
    bool flag = false;
    InboundPayload::read(event->payload, jid, flag);
    window()->openChatWindow(jid, flag, true);
}

void rowShowReceiveMessage(BaseEvent *)
{
    window()->slot_showReceiveMessage();
}

void rowScreenshot(BaseEvent *)
{
    window()->slot_showScreenshot();
}

void rowPendingText(BaseEvent *event)
{
    QString text;
    InboundPayload::read(event->payload, text);
    window()->setPendingText(text);
}

// The record is the sender's heap copy for the main program: freed here in
// every case. An address read after a garbled value is not one.
void rowNotifyMessage(BaseEvent *event)
{
    QString jid;
    qint64 address = 0;
    const bool whole = InboundPayload::read(event->payload, jid, address);
    // Taken before the jid is looked at, so an empty jid drops the notification but still frees
    // the record.
    const auto record = InboundPayload::takeRecord<MessageData>(whole ? address : 0);
    if (record && !jid.isEmpty())
        window()->notifyMessage(jid, *record);
}

void rowRemoteAssistance(BaseEvent *event)
{
    QString requestId;
    QString text2;
    QString text3;
    QString text4;
    bool flag = false;
    InboundPayload::read(event->payload, requestId, text2, text3, text4, flag);
    window()->openRemoteAssistance(requestId, text2, text3, text4, flag);
}

void rowShowTopic(BaseEvent *event)
{
    QString topic;
    InboundPayload::read(event->payload, topic);
    // The kind goes before the panel is shown, so one set earlier is not in place while the topic
    // opens.
    window()->clearDynamicPageKind();
    window()->showDynamicPanel(topic);
}

void rowHide(BaseEvent *)
{
    // QWidget::close() sends a close event even to a hidden widget; the test keeps a repeated
    // request from running the close handling again.
    if (window()->isVisible())
        window()->close();
}

void rowOpenChatByKey(BaseEvent *event)
{
    QString key;
    bool flag = false;
    InboundPayload::read(event->payload, key, flag);
    window()->openChatByKey(key, flag);
}

// Ownership is as in rowNotifyMessage: the payload carries the address of a heap MucData that ends
// here, and without a record no chat opens.
void rowOpenGroupChat(BaseEvent *event)
{
    qint64 address = 0;
    const bool whole = InboundPayload::read(event->payload, address);
    const auto record = InboundPayload::takeRecord<MucData>(whole ? address : 0);
    if (record)
        window()->openGroupChat(*record);
}

void rowOpenAndShake(BaseEvent *event)
{
    QString jid;
    InboundPayload::read(event->payload, jid);
    // The chat is opened before the shake starts. The last argument is false here, where
    // rowOpenChat passes true.
    window()->openChatWindow(jid, false, false);
    window()->shakeWindow();
}

void rowForward(BaseEvent *event)
{
    QString text1;
    QString text2;
    QStringList items;
    InboundPayload::read(event->payload, text1, text2, items);
    window()->forwardToChat(text1, text2, items);
}

void rowNoticeCount(BaseEvent *event)
{
    qint32 count = 0;
    QString text;
    InboundPayload::read(event->payload, count, text);
    window()->setDynamicNoticeCount(count, text, 0);
}

void rowAnswerNoticeCount(BaseEvent *event)
{
    // The reply travels in the event itself, replacing what came in. The cast fixes the number at
    // 32 bits in the stream, whatever integer type the getter returns.
    event->payload = InboundPayload::write(qint32(window()->dynamicNoticeCount()));
}

void rowAnswerNoticeText(BaseEvent *event)
{
    event->payload = InboundPayload::write(window()->dynamicNoticeImageId());
}

void rowHotKeyConflict(BaseEvent *event)
{
    qint32 kind = 0;
    InboundPayload::read(event->payload, kind);
    window()->showHotKeyConflict(kind);
}

void rowFileManager(BaseEvent *event)
{
    QString tab;
    QString argument;
    InboundPayload::read(event->payload, tab, argument);
    window()->openFileManager(tab, argument);
}

void rowMessageCount(BaseEvent *event)
{
    qint32 count = 0;
    InboundPayload::read(event->payload, count);
    window()->slot_showMessageCount(count);
}

void rowMinimise(BaseEvent *)
{
    window()->showMinimized();
}

// Each command number makes a separate function with a row's signature, so the table can name it
// by address: 4660 runs command 1, 4661 command 2 and 4662 command 3.
template<int Command> void rowCommand(BaseEvent *)
{
    window()->runCommand(Command);
}

void rowContactCard(BaseEvent *event)
{
    QString contactId;
    InboundPayload::read(event->payload, contactId);
    window()->openContactCard(contactId);
}

void rowContactCardEx(BaseEvent *event)
{
    QString contactId;
    bool flag = false;
    InboundPayload::read(event->payload, contactId, flag);
    window()->openContactCardEx(contactId, flag);
}

void rowAfterLogin(BaseEvent *)
{
    window()->startAfterLogin();
}

// The payload is handed on unread, so its layout is the panel's concern. The kinds do not follow
// the order of the codes: 4687 gives 0, 4688 gives 2 and 4715 gives 1.
template<int Kind> void rowCirclePage(BaseEvent *event)
{
    window()->showDynamicPanelWithData(event->payload, Kind);
}

// Takes code 4689 on the bus and does nothing with it; the payload stays as it came.
void rowIgnored(BaseEvent *)
{
}

void rowAgentUnread(BaseEvent *event)
{
    qint32 count = 0;
    bool flash = false;
    InboundPayload::read(event->payload, count, flash);
    window()->setAgentUnreadMessageCount(count, flash);
}

void rowChatWithText(BaseEvent *event)
{
    QString text;
    InboundPayload::read(event->payload, text);
    window()->openChatWithText(text);
}

void rowEmoticonPicker(BaseEvent *event)
{
    QString owner;
    QPoint at;
    qint32 mode = 0;
    bool partsShown = false;
    bool keepOnScreen = false;
    InboundPayload::read(event->payload, owner, at, mode, partsShown, keepOnScreen);
    // Bounded by all screens together, so a point on a second monitor is kept. With two 1920-wide
    // screens side by side, x = 2500 stays and x = 5000 becomes 3839.
    window()->showEmoticonPicker(owner, PayloadBounds::point(at, desktopArea()), mode, partsShown,
                                 keepOnScreen);
}

void rowAddEmoticon(BaseEvent *event)
{
    QStringList pictures;
    InboundPayload::read(event->payload, pictures);
    window()->showAddEmoticonDialog(pictures);
}

void rowPickerVisible(BaseEvent *event)
{
    event->payload = InboundPayload::write(window()->isEmoticonPickerVisible());
}

void rowContactPanel(BaseEvent *)
{
    window()->ensureContactPanel();
}

void rowWorkBenchPanel(BaseEvent *)
{
    window()->ensureWorkBenchPanel();
}

void rowLeftWidth(BaseEvent *event)
{
    qint32 resizeWindow = 0;
    qint32 width = 0;
    if (!InboundPayload::read(event->payload, resizeWindow, width))
        return; // no width to take
    // On a 1920-wide area a width of 5000 becomes 1920 and -50 becomes 0. resizeWindow is passed
    // on as it was read.
    window()->setLeftWidth(resizeWindow, PayloadBounds::length(width, availableArea().width()));
}

void rowContactTab(BaseEvent *)
{
    window()->showContactTab();
}

void rowInnerBrowser(BaseEvent *event)
{
    qint32 width = 0;
    qint32 height = 0;
    QString url;
    InboundPayload::read(event->payload, width, height, url);
    // No page named, no window to open.
    if (url.isEmpty())
        return;
    // In design pixels: the browser scales them to the screen.
    const QSize screen = availableArea().size();
    // The limit is turned into design pixels too, so both sides of the comparison share a unit: a
    // 1920 x 1080 area at 150% scaling allows at most 1280 x 720.
    const QSize size = PayloadBounds::size(
        width, height,
        QSize(CommonFun::unscaleByDpi(screen.width()), CommonFun::unscaleByDpi(screen.height())));
    window()->openInnerBrowserUrl(size.width(), size.height(), url);
}

void rowMailContainer(BaseEvent *event)
{
    QString url;
    qint32 kind = 0;
    InboundPayload::read(event->payload, url, kind);
    // The payload has the url first, the window's method takes the kind first.
    window()->openMailContainer(kind, url);
}

void rowAnswerActive(BaseEvent *event)
{
    CMainWindowNew *main = window();
    // Qt still reports a minimised window as visible, so isMinimized() is asked separately; the
    // answer is true only when all three conditions hold.
    event->payload = InboundPayload::write(main->isVisible() && !main->isMinimized()
                                           && main->isActiveWindow());
}

void rowAnswerRect(BaseEvent *event)
{
    event->payload = InboundPayload::write(window()->getGlobalRect());
}

void rowCloudEmoticons(BaseEvent *event)
{
    QStringList emoticons;
    InboundPayload::read(event->payload, emoticons);
    window()->addCloudEmoticons(emoticons);
}

void rowQueueCloudEmoticon(BaseEvent *event)
{
    qint32 kind = 0;
    qint64 address = 0;
    QString text;
    // The address counts when it was read whole; a text missing after it
    // still leaves the list to free.
    QDataStream in(event->payload);
    in >> kind >> address;
    // The status is sampled between the address and the text. InboundPayload::read gives one
    // result for the whole payload and could not tell which of the two was missing.
    const bool addressRead = in.status() == QDataStream::Ok;
    in >> text;
    const auto list = InboundPayload::takeRecord<QList<CloudEmotionData>>(addressRead ? address : 0);
    if (list)
        window()->queueCloudEmoticon(kind, *list, text);
}

void rowWorkBenchTab(BaseEvent *)
{
    window()->showWorkBenchTab();
}

void rowMessageTab(BaseEvent *)
{
    window()->showMessageTab();
}

void rowSessionSync(BaseEvent *event)
{
    QStringList kinds;
    InboundPayload::read(event->payload, kinds);
    // The list may name several kinds; the tip is cleared only when this exact spelling is among
    // them.
    if (kinds.contains(QStringLiteral("SyncLastSession"), Qt::CaseSensitive))
        window()->clearSessionSyncTip();
}

} // namespace

bool OperationEventRows::add()
{
    // A code belongs with the handler that knows the order of its payload's fields, so neither
    // side of a pair can be changed alone.
    const struct
    {
        int code;
        EventManager::MainEventRow row;
    } rows[] = {
        { 4188, &rowOpenChat },
        { 4224, &rowShowReceiveMessage },
        { 4226, &rowScreenshot },
        { 4242, &rowPendingText },
        { 4251, &rowNotifyMessage },
        { 4252, &rowRemoteAssistance },
        { 4311, &rowShowTopic },
        { 4327, &rowHide },
        { 4382, &rowOpenChatByKey },
        { 4383, &rowOpenGroupChat },
        { 4390, &rowOpenAndShake },
        { 4420, &rowForward },
        { 4502, &rowNoticeCount },
        { 4503, &rowAnswerNoticeCount },
        { 4535, &rowHotKeyConflict },
        { 4577, &rowFileManager },
        { 4615, &rowMessageCount },
        { 4657, &rowMinimise },
        { 4660, &rowCommand<1> },
        { 4661, &rowCommand<2> },
        { 4662, &rowCommand<3> },
        { 4663, &rowContactCard },
        { 4668, &rowContactCardEx },
        { 4683, &rowAfterLogin },
        { 4684, &rowAnswerNoticeText },
        { 4687, &rowCirclePage<0> },
        { 4688, &rowCirclePage<2> },
        { 4689, &rowIgnored },
        { 4715, &rowCirclePage<1> },
        { 4793, &rowAgentUnread },
        { 4795, &rowChatWithText },
        { 4806, &rowEmoticonPicker },
        { 4809, &rowAddEmoticon },
        { 4812, &rowPickerVisible },
        { 4903, &rowContactPanel },
        { 4904, &rowWorkBenchPanel },
        { 4932, &rowLeftWidth },
        { 4934, &rowContactTab },
        { 4941, &rowInnerBrowser },
        { 4945, &rowMailContainer },
        { 4993, &rowAnswerActive },
        { 5010, &rowAnswerRect },
        { 5015, &rowCloudEmoticons },
        { 5016, &rowQueueCloudEmoticon },
        { 5097, &rowWorkBenchTab },
        { 5098, &rowMessageTab },
        { 5106, &rowSessionSync },
    };
    EventManager *bus = EventManager::instance();
    bool added = true;
    // The &= does not stop at a refusal: later rows are still added, and one refused row makes the
    // result false. Rows already added are not taken back.
    for (const auto &entry : rows)
        added &= bus->addMainEventRow(entry.code, entry.row);
    return added;
}
