/*
 * Feeds method names and arguments straight into a view's notify slot and compares the signals
 * that come out, written as text. The data functions supply a name, its arguments and the expected
 * lines; check() passes them to dispatch(), which listens to the view's own signals during the
 * call, and then makes sure that a name that raised something is bound for that page kind. The
 * plain chat methods take another path: a table describes which argument positions each one reads,
 * and both the arguments sent and the line expected are worked out from that description. The
 * conversions and special cases that do not fit the table have rows written out by hand.
 */
#include "pagekindtable.h"
#include "qcefview/jsslotregistry.h"
#include "qcefview/qcaptchaplatformcefview.h"
#include "qcefview/qcefchatview.h"
#include "qcefview/qfavordynamiccefview.h"
#include "qcefview/qmailcefview.h"
#include "testmain.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <memory>
#include <vector>

// Page calls as the views receive them (onInvokeMethodNotify through the
// meta-object, no page): which signal each name raises, with which converted
// arguments, and the calls that raise nothing.
class TestPageViewDispatch : public QObject
{
    Q_OBJECT

private slots:
    void captcha_data();
    void captcha();
    void mail_data();
    void mail();
    void mailPageFunctionsReachTheView();
    void chatRows_data();
    void chatRows();
    void chatConditions_data();
    void chatConditions();
    void favourites_data();
    void favourites();

private:
    // Shared by the data functions whose tests go through check(), which fetches the columns by
    // these names. chatRows_data() declares columns of its own.
    void addColumns();
    // Calls the page method on the view and answers what it raised: one line
    // per signal, "signature value, value" with texts quoted.
    static QStringList dispatch(QCefView *view, const QString &method,
                                const QVariantList &arguments);
    // Also: a name that raises something is one the page kind binds, so a
    // page can call it.
    static void check(QCefView *view, const char *pageKind);
};

namespace {

// The form keeps the type visible: the text 42 comes out as "42" in quotes and the int 42 without
// them, so a signal that carries the wrong type fails the comparison. A type not listed here
// appears as its name in angle brackets.
QString shown(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
        return QString::number(value.toInt());
    default:
        return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
    }
}

// One plain row of the chat table: the page method, the signal and what it
// reads: "t2" position 2 as text, "i3" as int, "b0" as bool.
struct ChatRow
{
    // The number the slot registry must give for the method. The numbers have gaps (8 is followed
    // by 10), so a row is found by searching for its index and not by its place in the table.
    int index;
    const char *method;
    // The bare name without parameters. It cannot be derived from the method: slot_recallP2P
    // raises signal_ReCallP2P. expectedFor() takes the first signal of that name, so overloaded
    // ones such as signal_showImage do not belong in this table.
    const char *signal;
    // Listed in the order of the signal's parameters. Positions may start above 0, as in "t1 t2",
    // when the method passes over the page's first argument. An empty text means a signal without
    // values.
    const char *reads;
};

// For index 49, "t0 t1 t2 i3 i4 t5" sends the texts v0, v1, v2, 103, 104 and v5, and expects "v0",
// "v1", "v2", 103, 104, "v5" with the two numbers as ints. A new row needs only the description;
// both sides of the comparison follow from it.
const ChatRow kChatRows[] = {
    { 1, "slot_scroll", "signal_scroll", "b0" },
    { 2, "slot_scrollOnTop", "signal_scrollOnTop", "" },
    { 3, "slot_htmlContextMenu", "signal_htmlContextMenu", "t0 t1 t2 t3 t4 t5 i6" },
    { 4, "slot_onCopyComplete", "signal_onCopyComplete", "" },
    { 5, "slot_serviceMessageMenu", "signal_serviceMessageMenu", "t0 t1 t2 t3" },
    { 6, "slot_selectImage", "signal_selectImage", "t0" },
    { 7, "slot_stopVoice", "signal_stopVoice", "" },
    { 8, "slot_playVoice", "signal_playVoice", "t0 t1 t2 t3" },
    { 10, "slot_biuvoice_progress", "signal_biuvoice_progress", "t1 t2" },
    { 11, "slot_voice_progress", "signal_voice_progress", "t1 t2" },
    { 12, "slot_stopOther", "signal_stopOther", "t1" },
    { 16, "slot_downloadPic", "signal_downloadPic", "t0 t1 t2 t3 t4 t5" },
    { 17, "slot_startDrag", "signal_startDrag", "t0 t1" },
    { 18, "slot_dragPic", "signal_dragPic", "t0 i1 i2" },
    { 20, "slot_ReSendToCloud", "signal_ReSendToCloud", "t0" },
    { 21, "slot_ReSendCloudFile", "signal_ReSendCloudFile", "t0 t1 t2" },
    { 22, "slot_errorFileOpretion", "signal_errorFileOpretion", "t0 t1" },
    { 23, "slot_DownLoadCloudFile", "signal_DownLoadCloudFile", "t0 t1 t2 t3" },
    { 24, "slot_retrySendMsg", "signal_retrySendMsg", "t0" },
    { 25, "slot_chatHeadClicked", "signal_chatHeadClicked", "t0 t1 t2" },
    { 26, "slot_chatHeadDblClicked", "signal_chatHeadDblClicked", "t0 t1" },
    { 27, "slot_invitFriend", "signal_invitFriend", "t0 t1" },
    { 28, "slot_onFileSaveToCloud", "signal_onFileSaveToCloud", "t0 t1 t2" },
    { 29, "slot_FileMessageRecevie", "signal_FileMessageRecevie", "t0 t1 t2 t3 t4 t5 t6 t7 t8 t9" },
    { 30, "slot_FileMessageSaveAs", "signal_FileMessageSaveAs", "t0 t1 t2 t3 t4 t5 t6 t7 t8 t9" },
    { 31, "slot_FileMessageSaveToCloud", "signal_FileMessageSaveToCloud",
      "t0 t1 t2 t3 t4 t5 t6 t7" },
    { 32, "slot_FileMessageSaveToEmail", "signal_FileMessageSaveToEmail",
      "t0 t1 t2 t3 t4 t5 t6 t7 t8" },
    { 33, "slot_FileMessageSaveMore", "signal_FileMessageSaveMore", "t0 t1 t2 t3 t4 t5 t6 t7 t8" },
    { 34, "slot_OpenFile", "signal_OpenFile", "t0 t1" },
    { 35, "slot_OpenDir", "signal_OpenDir", "t0 t1" },
    { 36, "slot_RecoverFile", "signal_RecoverFile", "t0 t1" },
    { 37, "slot_TransmitFile", "signal_TransmitFile", "t0 t1 t2 t3 t4 t5 t6 t7 t8" },
    { 38, "slot_ReDownLoadVideo", "signal_ReDownLoadVideo", "t0" },
    { 39, "slot_ClickShowBurnMsg", "signal_ClickShowBurnMsg", "t0 t1 t2 t3" },
    { 40, "slot_openLinkUrl", "signal_openLinkUrl", "t0" },
    { 41, "slot_showAtReaders", "signal_showAtReaders", "t0" },
    { 42, "slot_openServiceLinkUrl", "signal_openServiceLinkUrl", "t0 t1 t2" },
    { 43, "slot_openServiceVcard", "signal_openServiceVcard", "t0" },
    { 44, "slot_showVoteDetail", "signal_showVoteDetail", "t0 t1" },
    { 45, "slot_showVoteMenu", "signal_showVoteMenu", "t0 t1 t2" },
    { 46, "slot_openTopic", "signal_openTopic", "t0" },
    { 47, "slot_replyTopic", "signal_replyTopic", "t0 t1" },
    { 48, "slot_showMergeMessageInfo", "signal_showMergeMessageInfo", "t0 t1" },
    { 49, "slot_passJoinMucValidate", "signal_passJoinMucValidate", "t0 t1 t2 i3 i4 t5" },
    { 50, "slot_recallMessageUIDealFail", "signal_recallMessageUIDealFail", "t0 t1" },
    { 51, "slot_addFriendRequestInfo", "signal_addFriendRequestInfo", "t0 t1 t2 t3 t4 t5 t6 i7" },
    { 52, "slot_passAddFriendRequest", "signal_passAddFriendRequest", "t0 t1 t2" },
    { 53, "slot_agreeOpenServ", "signal_agreeOrCancelOpenServ", "t0 t1 t2 t3" },
    { 54, "slot_srvComfirmApply", "signal_srvComfirmApply", "t0 t1 t2 t3" },
    { 56, "slot_inviteAddFriend", "signal_inviteAddFriend", "t0" },
    { 57, "slot_posMention", "signal_posMention", "i0" },
    { 58, "slot_appendOfflineMsg", "signal_appendOfflineMsg", "b0" },
    { 59, "slot_vedioClick", "signal_vedioClick", "t0" },
    { 60, "slot_recallP2P", "signal_ReCallP2P", "t0" },
    { 61, "slot_onSelectMsg", "signal_onSelectMsg", "t0 b1" },
    { 62, "slot_onSelectMoreMsg", "signal_onSelectMoreMsg", "i0" },
    { 63, "slot_onMailOpera", "signal_onMailOpera", "t0 t1 t2" },
    { 64, "slot_newMsgLabelClicked", "signal_newMsgLabelClicked", "" },
    { 65, "slot_closeAnnounceWidget", "signal_closeAnnounceWidget", "" },
    { 66, "slot_showAnnounceWidget", "signal_showAnnounceWidget", "" },
    { 68, "slot_clearWebEnd", "signal_clearWebEnd", "" },
    { 69, "slot_showFriendDynamic", "signal_showFriendDynamic", "t0 t1" },
    { 70, "slot_onFileOperation", "signal_onFileOperation", "t0 t1 t2 t3 t4 t5" },
    { 71, "slot_onFileCanceled", "signal_onFileCanceled", "t0" },
    { 72, "slot_openOnlineDocMsg", "signal_openOnlineDocMsg", "t0" },
    { 73, "slot_mutualTrust", "signal_mutualTrust", "t0 t1 t2" },
    { 74, "slot_enterLiveShow", "signal_enterLiveShow", "t0 i1 i2 i3 i4" },
    { 75, "slot_showDuuDetail", "signal_showDuuDetail", "t0" },
    { 76, "slot_deleteDuuRply", "signal_deleteDuuRply", "t0" },
    { 77, "slot_openMucOnlineDocMsg", "signal_openMucOnlineDocMsg", "t0" },
    { 78, "slot_cardfiledownload", "signal_cardfiledownload", "t0 t1 t2 t3" },
    { 79, "slot_cardbtnclicked", "signal_cardbtnclicked", "t0" },
    { 80, "slot_mucNoticeDetail", "signal_mucNoticeDetail", "i0 t1" },
    { 81, "slot_cardclicked", "signal_cardclicked", "t0 t1 t2" },
};

// The page's arguments for a row's reads: texts "v<position>", numbers as the
// text "<100 + position>", flags as the int 1; unread positions "unused".
QVariantList argumentsFor(const QString &reads)
{
    QVariantList arguments;
    for (const QString &read : reads.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int position = read.mid(1).toInt();
        // Fills the gap up to the position read: "t1 t2" gives unused, v1, v2. A view that read
        // from position 0 instead would put "unused" into its signal and fail.
        while (arguments.size() <= position)
            arguments << QStringLiteral("unused");
        // Each text and number carries its position, so swapped arguments show. Numbers go out as
        // text and flags as an int on purpose, which makes the view convert them before it raises
        // the signal.
        if (read.startsWith(QLatin1Char('t')))
            arguments[position] = QStringLiteral("v%1").arg(position);
        else if (read.startsWith(QLatin1Char('i')))
            arguments[position] = QString::number(100 + position);
        else
            arguments[position] = 1;
    }
    return arguments;
}

// What the row should raise for those arguments.
QString expectedFor(const ChatRow &row, const QMetaObject *meta)
{
    // Has to mirror argumentsFor(): the same letters and the same 100 + position, but written as
    // shown() prints the converted values. A change to one of the two functions needs the same
    // change in the other.
    QStringList values;
    for (const QString &read :
         QString::fromLatin1(row.reads).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int position = read.mid(1).toInt();
        if (read.startsWith(QLatin1Char('t')))
            values << QStringLiteral("\"v%1\"").arg(position);
        else if (read.startsWith(QLatin1Char('i')))
            values << QString::number(100 + position);
        else
            values << QStringLiteral("true");
    }
    // Looks only at methods the view class declares itself, the same range that dispatch() listens
    // to.
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        if (method.name() == row.signal)
            return QString::fromLatin1(method.methodSignature())
                + (values.isEmpty() ? QString() : QLatin1Char(' ') + values.join(", "));
    }
    // Begins with an angle bracket, which no line of raised signals does, so a misspelt signal
    // name fails the row and is named in the message.
    return QStringLiteral("<no signal %1>").arg(QLatin1String(row.signal));
}

} // namespace

void TestPageViewDispatch::addColumns()
{
    // The rows stream their values in this order, method, arguments, raised, so the columns and
    // the row lambdas have to change together.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QStringList>("raised");
}

QStringList TestPageViewDispatch::dispatch(QCefView *view, const QString &method,
                                           const QVariantList &arguments)
{
    // metaObject() is virtual, so this describes the actual view class even though the pointer is
    // to the base.
    const QMetaObject *meta = view->metaObject();
    // One entry for each method the class declares, in meta-object order, whether it is a signal
    // or not. The reading loop below turns a place in this list back into a method by adding
    // methodOffset().
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        // A spy cannot copy a reference argument: that signal is counted below.
        const bool byReference = meta->method(index).parameterTypes().value(0).endsWith('&');
        // A null entry keeps the place of a signal that cannot be spied on; leaving it out would
        // shift the entries after it onto the wrong methods.
        spies.push_back(byReference ? nullptr
                                    : std::make_unique<QSignalSpy>(view, meta->method(index)));
    }
    QStringList raised;
    // Stays empty for views other than the chat view, and disconnecting an empty connection does
    // nothing.
    QMetaObject::Connection voiceList;
    if (auto *chat = qobject_cast<QCefChatView *>(view)) {
        // Adds the bare signal name at the moment of the emission, so it stands ahead of the lines
        // from the spies, which are collected only after the call.
        voiceList
            = connect(chat, &QCefChatView::signal_playvoiceList, view, [&raised](QStringList &) {
                  raised << QStringLiteral("signal_playvoiceList");
              });
    }
    // The direct connection runs the slot before invokeMethod() returns, so signals raised during
    // the call are already in the spies. The slot is found by name and by the argument types given
    // here, so a change to its parameter list makes the call fail at run time and not when
    // building.
    const bool invoked = QMetaObject::invokeMethod(
        view, "onInvokeMethodNotify", Qt::DirectConnection, Q_ARG(int, 3), Q_ARG(int, 9),
        Q_ARG(QString, method), Q_ARG(QVariantList, arguments));
    // The lambda writes to the local list by reference while the view outlives this function, so
    // the connection has to end before the return.
    disconnect(voiceList);
    // An empty list would mean that nothing was raised and would satisfy the rows that expect
    // silence, so a slot that could not be called gets a line of its own.
    if (!invoked)
        return { QStringLiteral("<not invoked>") };
    for (int spy = 0; spy < int(spies.size()); ++spy) {
        if (!spies[spy])
            continue;
        const QMetaMethod signal = meta->method(meta->methodOffset() + spy);
        // Lines come out in the order the class declares its signals, not in the order of
        // emission. A row that expects several signals has to list them that way.
        for (const QList<QVariant> &emission : *spies[spy]) {
            QStringList values;
            for (const QVariant &value : emission)
                values << shown(value);
            // The full signature is part of the line, which tells overloads apart:
            // signal_showImage(QString) and signal_showImage(QString,QString) are different
            // results. A signal without values gets no trailing blank.
            raised << QString::fromLatin1(signal.methodSignature())
                    + (values.isEmpty() ? QString() : QLatin1Char(' ') + values.join(", "));
        }
    }
    return raised;
}

void TestPageViewDispatch::check(QCefView *view, const char *pageKind)
{
    // The fetches read the current data row of the running test, so check() can only be called
    // from a test whose data function used addColumns().
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QStringList, raised);
    QCOMPARE(dispatch(view, method, arguments), raised);
    // The mail view also answers a name its pages do not bind.
    if (raised.isEmpty() || method == QLatin1String("startRoamingRecordUI"))
        return;
    const QVector<PageKind> &rows = PageKindTable::rows();
    const int row = PageKindTable::indexOf(rows, QString::fromLatin1(pageKind));
    // Stops before rows.at() is given a negative index, as would happen with a page kind name the
    // table does not have.
    QVERIFY(row >= 0);
    // Compares the exact name including its case. A view that learns a new method therefore needs
    // the name in the page kind table too, or its row fails here.
    QVERIFY2(rows.at(row).functions.contains(method), qPrintable(method));
}

void TestPageViewDispatch::captcha_data()
{
    addColumns();
    const auto row
        = [](const char *tag, const char *method, const QVariantList &arguments,
             const QStringList &raised) { QTest::newRow(tag) << method << arguments << raised; };
    // The rows for slot_setToken pin an exact count: none and two raise nothing, one raises the
    // signal. slot_cancelToken, in contrast, raises its signal with none and with three, and drops
    // what it was given.
    row("setToken, no argument", "slot_setToken", {}, {});
    row("setToken, one", "slot_setToken", { "tok" }, { "signal_setToken(QString) \"tok\"" });
    // The page may send a number where text is expected; 42 arrives as the text "42".
    row("setToken, a number", "slot_setToken", { 42 }, { "signal_setToken(QString) \"42\"" });
    row("setToken, two", "slot_setToken", { "tok", "x" }, {});
    row("cancelToken, none", "slot_cancelToken", {}, { "signal_cancelToken()" });
    row("cancelToken, three", "slot_cancelToken", { 1, 2, 3 }, { "signal_cancelToken()" });
    row("captcha token, one", "startSetCaptchaTokenUI", { "t2" },
        { "signal_startSetCaptchaTokenUI(QString) \"t2\"" });
    row("captcha token, none", "startSetCaptchaTokenUI", {}, {});
    row("cancel captcha token", "startCancelCaptchaTokenUI", { "x" },
        { "signal_startCancelCaptchaTokenUI()" });
    row("ticket", "startSetTicketUI", { "early", 1 }, { "signal_startSetTicketUI()" });
    // Names are matched with their case, so this one counts as unknown.
    row("other letter case", "SLOT_setToken", { "tok" }, {});
    row("getAuthList", "getAuthList", {}, {});
    row("unknown", "slot_nothing", { "tok" }, {});
}

void TestPageViewDispatch::captcha()
{
    QCaptchaPlatformCefView view;
    check(&view, "QCaptchaPlatform");
}

void TestPageViewDispatch::mail_data()
{
    addColumns();
    const auto row
        = [](const char *tag, const char *method, const QVariantList &arguments,
             const QStringList &raised) { QTest::newRow(tag) << method << arguments << raised; };
    // Ids come as text or as number and leave as int, here the text "5" as 5. The count has to
    // fit: none or two arguments raise nothing.
    row("mailShare", "slot_mailShare", { "5" }, { "signal_mailShare(int) 5" });
    row("mailShare, none", "slot_mailShare", {}, {});
    row("mailShare, two", "slot_mailShare", { 5, 6 }, {});
    row("onLineDocShare", "slot_onLineDocShare", { 3 }, { "signal_onLineDocShare(int) 3" });
    row("onLineDocShare, two", "slot_onLineDocShare", { 3, 4 }, {});
    row("scheduleSelect", "slot_scheduleSelect", { 9 }, { "signal_scheduleSelect(int) 9" });
    row("joinMeeting", "joinMeeting", { 2, "m-1" },
        { "signal_joinMeeting(int,QString) 2, \"m-1\"" });
    // Text that is no number becomes 0 and the signal is still raised, so a receiver can get 0
    // without the page having sent it.
    row("joinMeeting, not a number", "joinMeeting", { "x", "m-1" },
        { "signal_joinMeeting(int,QString) 0, \"m-1\"" });
    row("joinMeeting, one", "joinMeeting", { 2 }, {});
    row("startMeeting", "startMeeting", { 1, "agenda", "u1;u2" },
        { "signal_startMeeting(int,QString,QString) 1, \"agenda\", \"u1;u2\"" });
    row("startMeeting, two", "startMeeting", { 1, "agenda" }, {});
    row("selectUserList", "selectUserList", { 50 }, { "signal_selectUserList(int) 50" });
    // Method and signal differ by one letter: the page name ends in Chats, the signal in Chat.
    // Making the two alike would break the page's call or this row.
    row("shareMeetingToChats", "shareMeetingToChats", { 1, "pre-7" },
        { "signal_shareMeetingToChat(int,QString) 1, \"pre-7\"" });
    row("shareMeetingToChats, three", "shareMeetingToChats", { 1, "pre-7", 3 }, {});
    row("setExpand", "setExpand", { true }, { "signal_isExpanded(bool) true" });
    // The text "false" converts to the bool false, as QVariant does it, although it is not empty.
    row("setExpand, text false", "setExpand", { "false" }, { "signal_isExpanded(bool) false" });
    row("noticeMessage", "noticeMessage", { "saved" },
        { "signal_noticeMessage(QString) \"saved\"" });
    // What is passed is the int 0, which arrives as the text "0" and not as an empty text.
    row("noticeMessage, a null", "noticeMessage", { 0 }, { "signal_noticeMessage(QString) \"0\"" });
    row("retImage", "slot_retImage", { "data:x" }, { "signal_retImage(QString) \"data:x\"" });
    row("roamingRecordSelect", "slot_roamingRecordSelect", { 1, 2 },
        { "signal_roamingRecordSelect()" });
    row("getLoginUID", "slot_getLoginUID", {}, { "signal_getLoginUID()" });
    // This method and closeBrowser both end in signal_callBackClose(), so a receiver cannot tell
    // which of the two the page called.
    row("callbackToMoblieMethod", "callbackToMoblieMethod", { "a" }, { "signal_callBackClose()" });
    row("closeBrowser", "closeBrowser", {}, { "signal_callBackClose()" });
    // Unlike the other methods with one text, this one raises its signal whatever the count in
    // these rows: a single argument is passed on, while none or two give an empty text.
    row("openGloryHall, none", "slot_openGloryHall", {}, { "signal_openGloryHall(QString) \"\"" });
    row("openGloryHall, one", "slot_openGloryHall", { "http://hall.test/" },
        { "signal_openGloryHall(QString) \"http://hall.test/\"" });
    row("openGloryHall, two", "slot_openGloryHall", { "http://hall.test/", "x" },
        { "signal_openGloryHall(QString) \"\"" });
    row("startMailShareUI", "startMailShareUI", { 4 }, { "signal_startMailShareUI(int) 4" });
    row("startMailShareUI, none", "startMailShareUI", {}, {});
    row("startOnlineDocShareUI", "startOnlineDocShareUI", { 6 },
        { "signal_startOnlineDocShareUI(int) 6" });
    row("startScheduleSelectUI", "startScheduleSelectUI", { 7 },
        { "signal_startScheduleSelectUI(int) 7" });
    // The name that check() excuses from the binding test: the view raises its signal, but the
    // mail page kind does not list it.
    row("startRoamingRecordUI", "startRoamingRecordUI", { "x" },
        { "signal_startRoamingRecordUI()" });
    row("startSelectUserUI", "startSelectUserUI", { 8 }, { "signal_startSelectUserUI(int) 8" });
    row("getCurrentUserInfo", "getCurrentUserInfo", { 1 }, { "signal_getCurrentUserInfo()" });
    row("close", "close", { 1, 2, 3 }, { "signal_close()" });
    // Differs from the row before only in its capital letter and has to stay silent.
    row("Close", "Close", {}, {});
    row("startGloryHallUI", "startGloryHallUI", { "u" },
        { "signal_startGloryHallUI(QString) \"u\"" });
    row("startJoinMeetingUI", "startJoinMeetingUI", { "3", "m" },
        { "signal_startJoinMeetingUI(int,QString) 3, \"m\"" });
    row("startCreateMeetingUI", "startCreateMeetingUI", { 1, "m", "j1,j2" },
        { "signal_startCreateMeetingUI(int,QString,QString) 1, \"m\", \"j1,j2\"" });
    row("startCreateMeetingUI, two", "startCreateMeetingUI", { 1, "m" }, {});
    row("startMeetingToChatUI", "startMeetingToChatUI", { 2, "m" },
        { "signal_startMeetingToChatUI(int,QString) 2, \"m\"" });
    row("startScheduleExpandUI", "startScheduleExpandUI", { 0 },
        { "signal_startScheduleExpandUI(bool) false" });
    row("startNoticeMessageUI", "startNoticeMessageUI", { "hi" },
        { "signal_startNoticeMessageUI(QString) \"hi\"" });
    row("getAuthList", "getAuthList", {}, {});
    row("unknown", "slot_unknown", { 1 }, {});
}

void TestPageViewDispatch::mail()
{
    QMailCefView view;
    check(&view, "QMailCefClient");
}

void TestPageViewDispatch::mailPageFunctionsReachTheView()
{
    // Every function a mail page binds raises a signal of the view for some
    // argument count, but "getAuthList", which the view answers later through
    // an event.
    const QVector<PageKind> &rows = PageKindTable::rows();
    // Takes the list from the page kind table itself, so a function added there is tried below
    // without a change to the loop.
    const QStringList functions
        = rows.at(PageKindTable::indexOf(rows, QStringLiteral("QMailCefClient"))).functions;
    // Fixes the size of the list, so adding or removing a bound mail function fails here until the
    // number is updated along with it.
    QCOMPARE(functions.size(), 28);
    QMailCefView view;
    for (const QString &function : functions) {
        bool raisedAny = false;
        QVariantList arguments;
        // Tries no argument first and then one more each time, stopping at the first count that
        // raises a signal. slot_mailShare is silent with none and raises with one, so it ends at
        // count 1; startMeeting needs all three. A function that wants four or more would need a
        // higher limit.
        for (int count = 0; count <= 3 && !raisedAny; ++count) {
            // dispatch() sets up new spies on each call, so an emission from an earlier count or
            // function is not seen again.
            raisedAny = !dispatch(&view, function, arguments).isEmpty();
            // The int 1 converts to a number, a text or a flag alike, so the same filler suits the
            // different parameter types.
            arguments << 1;
        }
        // Works in both directions: the other functions must raise something, and getAuthList must
        // stay silent at each of the four counts.
        QVERIFY2(raisedAny == (function != QLatin1String("getAuthList")), qPrintable(function));
    }
}

void TestPageViewDispatch::chatRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("reads");
    // The method name serves as the row's tag, so a failure names the method directly.
    for (const ChatRow &row : kChatRows)
        QTest::newRow(row.method) << row.index << row.method << row.signal << row.reads;
}

void TestPageViewDispatch::chatRows()
{
    QFETCH(int, index);
    QFETCH(QString, method);
    QFETCH(QString, reads);
    // Ties the table to the registry: renumbering a slot there has to be matched in the row's
    // index.
    QCOMPARE(JsSlotRegistry::instance()->chatViewSlotIndex(method), index);
    // The result is used without a check for the end of the table. That holds because the index
    // was taken from this same table by chatRows_data(). The indexes must stay unique, or the
    // search would return the first row with that number.
    const ChatRow &row = *std::find_if(std::begin(kChatRows), std::end(kChatRows),
                                       [&](const ChatRow &each) { return each.index == index; });
    QCefChatView view;
    const QString expected = expectedFor(row, view.metaObject());
    // Comparing with a list of one line also shows that no second signal was raised along with the
    // expected one.
    QCOMPARE(dispatch(&view, method, argumentsFor(reads)), QStringList { expected });
}

void TestPageViewDispatch::chatConditions_data()
{
    addColumns();
    const auto row
        = [](const char *tag, const char *method, const QVariantList &arguments,
             const QStringList &raised) { QTest::newRow(tag) << method << arguments << raised; };
    // The count picks the overload: exactly one argument raises the signal with one text, and the
    // other counts tried here raise the one with two. A third argument is dropped, and missing
    // ones become empty texts.
    row("showImage, one", "slot_showImage", { "/p/a.png" },
        { "signal_showImage(QString) \"/p/a.png\"" });
    row("showImage, two", "slot_showImage", { "/p/a.png", "m1" },
        { "signal_showImage(QString,QString) \"/p/a.png\", \"m1\"" });
    row("showImage, three", "slot_showImage", { "/p/a.png", "m1", "x" },
        { "signal_showImage(QString,QString) \"/p/a.png\", \"m1\"" });
    row("showImage, none", "slot_showImage", {},
        { "signal_showImage(QString,QString) \"\", \"\"" });
    row("uploadPic, video", "slot_uploadPic", { "downagain://urlLink///tmp/v.mp4", "video" },
        { "signal_downVideoResource(QString) \"/tmp/v.mp4\"" });
    row("uploadPic, voice", "slot_uploadPic", { "downagain://urlLink///tmp/a.amr", "voice" },
        { "signal_downVideoResource(QString) \"/tmp/a.amr\"" });
    // The type is compared with its case, so "Video" goes the way of a picture: signal_uploadPic
    // with the address uncut.
    row("uploadPic, Video", "slot_uploadPic", { "downagain://urlLink///tmp/v.mp4", "Video" },
        { "signal_uploadPic(QString) \"downagain://urlLink///tmp/v.mp4\"" });
    row("uploadPic, picture", "slot_uploadPic", { "downagain://urlLink///tmp/p.png", "image" },
        { "signal_uploadPic(QString) \"downagain://urlLink///tmp/p.png\"" });
    // An empty user id raises nothing, and the empty path for slot_onPicDbClick below is treated
    // the same way.
    row("showVcard, empty", "slot_showVcard", { "" }, {});
    row("showVcard, user", "slot_showVcard", { "u42" }, { "signal_showVcard(QString) \"u42\"" });
    row("onPicDbClick, empty", "slot_onPicDbClick", { "" }, {});
    row("onPicDbClick, path", "slot_onPicDbClick", { "/p/b.png" },
        { "signal_onPicDbClick(QString) \"/p/b.png\"" });
    // The first argument is passed over: "/v/1.amr" and "40" come from positions 1 and 2.
    row("voice_progress from 1", "slot_voice_progress", { "any", "/v/1.amr", "40" },
        { "signal_voice_progress(QString,QString) \"/v/1.amr\", \"40\"" });
    row("stopOther from 1", "slot_stopOther", { "any", "id-2" },
        { "signal_stopOther(QString) \"id-2\"" });
    row("posMention 12", "slot_posMention", { "12" }, { "signal_posMention(int) 12" });
    row("posMention x", "slot_posMention", { "x" }, { "signal_posMention(int) 0" });
    row("scroll false", "slot_scroll", { "false" }, { "signal_scroll(bool) false" });
    row("scroll, a null", "slot_scroll", { 0 }, { "signal_scroll(bool) false" });
    // This name and the three after it raise none of the view's own signals, even when given
    // arguments.
    row("webViewLoadFinished", "slot_webViewLoadFinished", { 1 }, {});
    row("playBiuVoice", "slot_playBiuVoice", { "a", "b" }, {});
    row("notifyDingVoiceDown", "slot_notifyDingVoiceDown", { "a" }, {});
    row("showErrorMsg", "slot_showErrorMsg", { "a" }, {});
    row("other letter case", "slot_ShowImage", { "/p/a.png" }, {});
    row("unknown", "slot_unknown", { "a" }, {});
    // A short list is not refused. Missing texts arrive empty and missing numbers as 0, so two
    // arguments still fill all seven parameters. The mail rows differ here: there a wrong count
    // mostly means silence.
    row("short list, context menu", "slot_htmlContextMenu", { "s1", "img" },
        { "signal_htmlContextMenu(QString,QString,QString,QString,QString,QString,int) "
          "\"s1\", \"img\", \"\", \"\", \"\", \"\", 0" });
    row("short list, drag", "slot_dragPic", {}, { "signal_dragPic(QString,int,int) \"\", 0, 0" });
    // A missing flag reads as false.
    row("short list, select", "slot_onSelectMsg", { "m" },
        { "signal_onSelectMsg(QString,bool) \"m\", false" });
}

void TestPageViewDispatch::chatConditions()
{
    QCefChatView view;
    check(&view, "QChatView");
}

void TestPageViewDispatch::favourites_data()
{
    addColumns();
    const auto row
        = [](const char *tag, const char *method, const QVariantList &arguments,
             const QStringList &raised) { QTest::newRow(tag) << method << arguments << raised; };
    row("showFriendDynamic", "slot_showFriendDynamic", { "u1", "Ann" },
        { "signal_showFriendDynamic(QString,QString) \"u1\", \"Ann\"" });
    // A name can exist in several views with its own behaviour in each, so these rows say nothing
    // about the chat view.
    row("showVcard", "slot_showVcard", { "u1" }, { "signal_showVcard(QString) \"u1\"" });
    // The number 7 leaves as text, since the signal carries a QString.
    row("showChatDialog", "slot_showChatDialog", { 7 }, { "signal_showChatDialog(QString) \"7\"" });
    row("showNoticePage", "slot_showNoticePage", { "x" }, { "signal_showNoticePage()" });
    row("viewImage", "slot_viewImage", { "/p/a.png" },
        { "signal_viewImage(QString) \"/p/a.png\"" });
    row("showImageMenu", "slot_showImageMenu", { "/p/a.png" },
        { "signal_showImageMenu(QString) \"/p/a.png\"" });
    // Reads two positions and ignores the rest, so the "x" does not show up.
    row("showTextMenu", "slot_showTextMenu", { "sel", "id1", "x" },
        { "signal_showTextMenu(QString,QString) \"sel\", \"id1\"" });
    row("showShareTopic", "slot_showShareTopic", { "t1" },
        { "signal_showShareTopic(QString) \"t1\"" });
    row("showShareService", "slot_showShareService", { "l" },
        { "signal_showShareService(QString) \"l\"" });
    row("showVedio", "slot_showVedio", { "v1", "/v.mp4", "90" },
        { "signal_showVedio(QString,QString,QString) \"v1\", \"/v.mp4\", \"90\"" });
    row("downloadVedioPhoto", "slot_downloadVedioPhoto", { "p1", "n.jpg" },
        { "signal_downloadVedioPhoto(QString,QString) \"p1\", \"n.jpg\"" });
    // Three texts here, while the chat view's signal of the same name carries two. A receiver
    // written for one view does not fit the other.
    row("showVoteDetail", "slot_showVoteDetail", { "v9", "Lunch", "Where to eat" },
        { "signal_showVoteDetail(QString,QString,QString) \"v9\", \"Lunch\", \"Where to eat\"" });
    row("showShareLink", "slot_showShareLink", { "http://l.test/" },
        { "signal_showShareLink(QString) \"http://l.test/\"" });
    // As in the chat view, missing texts are filled with empty ones and the signal is still
    // raised.
    row("short list", "slot_showVedio", { "v1" },
        { "signal_showVedio(QString,QString,QString) \"v1\", \"\", \"\"" });
    // Names for which this view raises nothing even with two arguments. slot_showVoteMenu is among
    // them, although the chat table has it raising a signal there.
    for (const char *silent : { "slot_inputOnPaste", "slot_hideMaskWidget", "slot_showTreatMenu",
                                "slot_getFocus", "slot_refreashPage", "slot_showPersonInfo",
                                "slot_hidePersonInfo", "slot_showVotePage", "slot_showVoteMenu" })
        row(silent, silent, { "a", "b" }, {});
    row("other letter case", "slot_ShowVcard", { "u1" }, {});
    row("chat-only name", "slot_praise", { "a" }, {});
}

void TestPageViewDispatch::favourites()
{
    QFavorDynamicCefView view;
    // Silent rows return early in check(), so the binding in the QFavorDynamic page kind is looked
    // up only for methods that raised something.
    check(&view, "QFavorDynamic");
}

TOVANE_TEST_MAIN(TestPageViewDispatch, QApplication)

#include "tst_page_view_dispatch.moc"
