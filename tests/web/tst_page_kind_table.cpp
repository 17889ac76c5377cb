/*
 * Compares the page-kind table with a second, literal copy of its content and then tries its page
 * tests on addresses. The three tests build on each other: the first fixes each row's position and
 * constants, the second the rules a row holds, the third what those rules mean for an address. The
 * copy is deliberate, so a change to the table has to be repeated here: a new kind needs the row
 * total, a row, its rules and some addresses. No page is loaded; the addresses are only parsed.
 */
#include "pagekindtable.h"
#include "pagetest.h"
#include "testmain.h"

// The page-kind table: its rows in the render process's creation order with
// their constants, and the page test as a pure function over addresses.
class TestPageKindTable : public QObject
{
    Q_OBJECT

private slots:
    void rowsInCreationOrder_data();
    void rowsInCreationOrder();
    void pageTestRules_data();
    void pageTestRules();
    void pageTest_data();
    void pageTest();
};

namespace {

// A service host that is neither the mail site nor the portal: plain keywords pass on it, while
// rules bound to those roles do not.
const QString kService = QStringLiteral("http://imcenter.pre.tovane.test");

const PageKind &row(const QString &clientName)
{
    const QVector<PageKind> &rows = PageKindTable::rows();
    // The index goes straight to at(), so the name has to be in the table. The returned reference
    // points into the table's own rows.
    return rows.at(PageKindTable::indexOf(rows, clientName));
}

QString roleHost(const char *role, int environment)
{
    const QStringList hosts = PageTest::roleHosts(QString::fromLatin1(role));
    // A role has one host for each environment, in a fixed order. Past the end this gives an empty
    // string, and the address built from it would have no host.
    return hosts.value(environment);
}

} // namespace

void TestPageKindTable::rowsInCreationOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("delegate");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("callTag");
    QTest::addColumn<QString>("eventTag");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    const auto add = [](int index, const char *client, const char *delegate, const char *property,
                        const char *callTag, const char *eventTag, int count, const char *first,
                        const char *last) {
        // The tag is the client name, or the delegate's where the client name is empty, so each
        // row has a name to be run by. QtTest stores a streamed C string as a QString, which fits
        // the column types.
        QTest::newRow(client[0] ? client : delegate)
            << index << client << delegate << property << callTag << eventTag << count << first
            << last;
    };
    // The long function lists are not repeated here: their length, first and last name stand for
    // them, so a swap in the middle would go unnoticed.
    add(0, "QChatView", "QChatViewRD", "messageObject", "ChatView", "ChatView", 82,
        "slot_webViewLoadFinished", "slot_cardclicked");
    add(1, "QChatRecord", "QChatRecordRD", "messageObject", "ChatRecord", "ChatRecord", 52,
        "slot_webViewLoadFinished", "slot_cardclicked");
    // "ChatSub" is shared by rows 2, 3, 5, 6 and 7, so a tag alone does not identify a page kind.
    add(2, "QChatUiMergeMsg", "QChatUiMergeMsgRD", "messageObject", "ChatSub", "ChatSub", 6,
        "slot_scrollToBottom", "slot_downloadPic");
    add(3, "QChatUiBurnMsg", "QChatUiBurnMsgRD", "messageObject", "ChatSub", "ChatSub", 8,
        "slot_showImage", "slot_webViewLoadFinished");
    add(4, "QNailMsg", "QNailMsgRD", "messageObject", "NailMsg", "NailMsg", 11,
        "slot_showPersonInfo", "slot_showErrorMsg");
    add(5, "QChatUiAnnounce", "QChatUiAnnounceRD", "messageObject", "ChatSub", "ChatSub", 5,
        "slot_editContent", "slot_showReadList");
    add(6, "QChatUiChkUsrForm", "QChatUiChkUsrFormRD", "messageObject", "ChatSub", "ChatSub", 4,
        "slot_onFileDblClicked", "slot_onOpenFile");
    // With a single function, the first and the last are the same name.
    add(7, "QChatUiComplaint", "QChatUiComplaintRD", "messageObject", "ChatSub", "ChatSub", 1,
        "slot_showMenu", "slot_showMenu");
    add(8, "QFavorDynamic", "QFavorDynamicRD", "messageObject", "FavorDynamic", "FavorDynamic", 23,
        "slot_showFriendDynamic", "slot_showShareLink");
    add(9, "QChatMsgLog", "QChatMsgLogRD", "messageObject", "ChatMsgLog", "ChatMsgLog", 31,
        "slot_scroll", "slot_vedioClick");
    // The only row whose window property is "MsgObject"; the spelling matters, as page scripts
    // reach the object by this name.
    add(10, "QForum", "QForumRD", "MsgObject", "Forum", "Forum", 42, "slot_showFriendDynamic",
        "slot_closePromptDialog");
    add(11, "QDynamic", "QDynamicRD", "messageObject", "Dynamic", "Dynamic", 40,
        "slot_showFriendDynamic", "slot_showShareLink");
    // The delegate name cannot be derived from the client name: this row and the mail row use a
    // longer ending than "RD", and row 19 drops the "Msg".
    add(12, "QWorkBenchCefClient", "QWorkBenchRenderDelegate", "imJsInterface", "WorkBench",
        "WorkBench", 7, "openWorkBench", "startWorkBenchAppUI");
    add(13, "QMailCefClient", "QMailRenderDelegate", "messageObject", "Mail", "Mail", 28,
        "slot_mailShare", "startNoticeMessageUI");
    add(14, "QLoginTray", "QLoginTrayRD", "imJsInterface", "LoginTray", "LoginTray", 4,
        "callbackToMoblieMethod", "startLoginSuccessUI");
    add(15, "QVideoChatMsg", "QVideoChatMsgRD", "messageObject", "VideoChat", "VideoChat", 7,
        "slot_loadFinished", "slot_showAtReaders");
    add(16, "QWebTabInner", "QWebTabInnerRD", "imJsInterface", "WebTab", "WebTab", 11,
        "settingLayout", "startV3PositionByIdUI");
    add(17, "QCaptchaPlatform", "QCaptchaPlatformRD", "imJsInterface", "CaptchaPlatform",
        "CaptchaPlatform", 6, "slot_setToken", "startSetTicketUI");
    add(18, "QNosey", "QNoseyRD", "imJsInterface", "nosey", "nosey", 7, "slot_startRoomSession",
        "startOpenUrlByDefaultUI");
    add(19, "QLiveQAMsg", "QLiveQARD", "messageObject", "LiveQA", "LiveQA", 7, "slot_loadFinished",
        "slot_reply");
    // The only row with two different, non-empty tags: calls go out under the name of the window
    // property, events come in under the tag that row 18 uses as well.
    add(20, "QMyUpcoming", "QMyUpcomingRD", "imJsInterface", "imJsInterface", "nosey", 4,
        "slot_onOpenUrlClicked", "slot_onScroll");
    // A kind that only has an event tag: no client, no window property and no functions, so the
    // first and last names are empty too.
    add(21, "", "QOpenInterfaceRD", "", "", "openInterface", 0, "", "");
    add(22, "QProgrammersDay", "QProgrammersDayRD", "imJsInterface", "ProgrammersDay",
        "ProgrammersDay", 2, "startFaceCompare", "callbackToMoblieMethod");
}

void TestPageKindTable::rowsInCreationOrder()
{
    QFETCH(int, index);
    QFETCH(QString, client);
    QFETCH(QString, delegate);
    QFETCH(QString, property);
    QFETCH(QString, callTag);
    QFETCH(QString, eventTag);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QVector<PageKind> &rows = PageKindTable::rows();
    // The total is checked before the index is used, so a shortened table fails here instead of
    // running past its end.
    QCOMPARE(rows.size(), 23);
    const PageKind &kind = rows.at(index);
    QCOMPARE(kind.clientName, client);
    QCOMPARE(kind.delegateName, delegate);
    QCOMPARE(kind.windowProperty, property);
    QCOMPARE(kind.callTag, callTag);
    QCOMPARE(kind.eventTag, eventTag);
    QCOMPARE(kind.functions.size(), count);
    // value(0) gives an empty string for an empty list, but last() needs an element, hence the
    // condition in the next check.
    QCOMPARE(kind.functions.value(0), first);
    QCOMPARE(kind.functions.isEmpty() ? QString() : kind.functions.last(), last);
    // removeDuplicates changes the list and returns how many it removed, so it works on a copy and
    // has to return 0.
    QStringList unique = kind.functions;
    QCOMPARE(unique.removeDuplicates(), 0);
    // Only the workbench filters its calls; only the feed and the portal tab
    // swallow their events.
    const bool workbench = client == QLatin1String("QWorkBenchCefClient");
    // Three of the workbench's seven functions, compared in this order.
    const QStringList filter = workbench
        ? QStringList { "openWorkBench", "openUrlSlot", "openAppDetail" }
        : QStringList();
    QCOMPARE(kind.sendingFunctions, filter);
    // Read from the top, the first condition that fits decides. The row without a client name
    // falls through to Deliver.
    const PageKind::EventMode mode = workbench ? PageKind::EventMode::Workbench
        : client == QLatin1String("QDynamic") || client == QLatin1String("QWebTabInner")
        ? PageKind::EventMode::Swallow
        : PageKind::EventMode::Deliver;
    QCOMPARE(kind.eventMode, mode);
    // A row has page tests exactly when it has a client name.
    QCOMPARE(kind.tests.isEmpty(), client.isEmpty());
}

void TestPageKindTable::pageTestRules_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QStringList>("rules"); // "keyword", or "role keyword" on the role's hosts
    // The kind without a client name gets no row here, since its list of tests is empty, as the
    // first test checks.
    const auto add = [](const char *client, const QStringList &rules) {
        QTest::newRow(client) << QString::fromLatin1(client) << rules;
    };
    // The folder is part of the keyword because "index.html" alone would also fit the ticket
    // pages.
    add("QChatView", { "index/index.html" });
    add("QChatRecord", { "msgRecordIndex.html" });
    add("QChatUiMergeMsg", { "MergeMsgIndex.html" });
    add("QChatUiBurnMsg", { "burnMsgIndex.html" });
    add("QNailMsg", { "NailMsgIndex.html" });
    add("QChatUiAnnounce", { "NoticeIndex.html" });
    add("QChatUiChkUsrForm", { "userForm.html" });
    add("QChatUiComplaint", { "ComplaintsMsgIndex.html" });
    add("QFavorDynamic", { "favoriteDynamicIndex.html" });
    add("QChatMsgLog", { "CustomerChatMsgLogIndex.html" });
    add("QForum", { "forumIndex.html" });
    add("QDynamic", { "dynamicIndex.html" });
    add("QWorkBenchCefClient", { "workbench-portal /ewpMobile" });
    // The blank after "online-office" belongs to the notation: role, blank, empty keyword. Such a
    // rule accepts any path on the role's hosts.
    add("QMailCefClient",
        { "mail-site /mail", "plix", "online-office ", "schedule", "copyFromExcel.html",
          "officeHtml", "scalendar", "roaming-messages", "meeting-web", "honor" });
    add("QLoginTray", { "ids/bind/loginSuccess" });
    add("QVideoChatMsg", { "VideomsgIndex.html" });
    // The same rule as the workbench's, so a portal address passes for both kinds and the page
    // test cannot tell them apart.
    add("QWebTabInner", { "workbench-portal /ewpMobile" });
    add("QCaptchaPlatform", { "CaptchaPlatformIndex.html" });
    // These keywords reach past the "#", so the route inside the page takes part in the test.
    add("QNosey",
        { "lumex-work-pc/index.html#/chooseType", "lumex-work-pc/index.html#/addProblem",
          "admin/index.html#/resolve-detail" });
    add("QLiveQAMsg", { "LiveQAmsgIndex.html" });
    add("QMyUpcoming", { "index/MyUpcomingIndex.html" });
    add("QProgrammersDay", { "programmersDay" });
}

void TestPageKindTable::pageTestRules()
{
    QFETCH(QString, client);
    QFETCH(QStringList, rules);
    QStringList actual;
    // The rules are written back in the notation of the rows. As lists are compared, their order
    // counts as well.
    for (const PageTestRule &rule : row(client).tests)
        actual << (rule.hostRole.isEmpty() ? rule.keyword : rule.hostRole + ' ' + rule.keyword);
    QCOMPARE(actual, rules);
}

void TestPageKindTable::pageTest_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("passes");
    const auto add = [](const char *tag, const char *client, const QString &url, bool passes) {
        QTest::newRow(tag) << QString::fromLatin1(client) << url << passes;
    };
    const QString file = QStringLiteral("file:///opt/pages");
    // Each kind's page by path on a service host, and as a file page.
    const QList<QPair<const char *, const char *>> pages {
        { "QChatView", "/res/index/index.html" },
        { "QChatRecord", "/res/msgRecordIndex.html" },
        { "QChatUiMergeMsg", "/res/MergeMsgIndex.html" },
        { "QChatUiBurnMsg", "/res/burnMsgIndex.html" },
        { "QNailMsg", "/res/NailMsgIndex.html" },
        { "QChatUiAnnounce", "/res/NoticeIndex.html" },
        { "QChatUiChkUsrForm", "/res/userForm.html" },
        { "QChatUiComplaint", "/res/ComplaintsMsgIndex.html" },
        { "QFavorDynamic", "/res/favoriteDynamicIndex.html" },
        { "QChatMsgLog", "/res/CustomerChatMsgLogIndex.html" },
        { "QForum", "/res/forumIndex.html" },
        { "QDynamic", "/res/dynamicIndex.html" },
        { "QMailCefClient", "/res/schedule/list.html" },
        { "QLoginTray", "/ids/bind/loginSuccess" },
        { "QVideoChatMsg", "/res/VideomsgIndex.html" },
        { "QCaptchaPlatform", "/res/CaptchaPlatformIndex.html" },
        { "QLiveQAMsg", "/res/LiveQAmsgIndex.html" },
        { "QMyUpcoming", "/res/index/MyUpcomingIndex.html" },
        { "QProgrammersDay", "/activity/programmersDay/index.html" },
    };
    // Six addresses for each page show where a keyword counts: in the path, on a known host or in
    // a file page. The portal kinds and the ticket kind are left out because they need a role's
    // host or a route; they follow further down.
    for (const auto &page : pages) {
        const QString path = QString::fromLatin1(page.second);
        const QString name = path.section(QLatin1Char('/'), -1);
        // The text behind qPrintable lives only until the end of the statement, which is enough,
        // as newRow copies the tag.
        QTest::newRow(qPrintable(QStringLiteral("%1 path").arg(page.first)))
            << page.first << kService + path << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 file").arg(page.first)))
            << page.first << file + path << true;
        // The real path here is /res/a.html; the page's path appears only behind the question mark
        // and must not count.
        QTest::newRow(qPrintable(QStringLiteral("%1 query").arg(page.first)))
            << page.first << kService + QStringLiteral("/res/a.html?p=") + path << false;
        // The same with the page's path behind the "#", which must not count for these kinds
        // either.
        QTest::newRow(qPrintable(QStringLiteral("%1 fragment").arg(page.first)))
            << page.first << kService + QStringLiteral("/res/a.html#") + path << false;
        // The path is right, but the host is not one of the program's.
        QTest::newRow(qPrintable(QStringLiteral("%1 outside host").arg(page.first)))
            << page.first << QStringLiteral("http://pages.example") + path << false;
        // Keywords are case-sensitive, so the expected result depends on the path:
        // "/res/index/index.html" is unchanged by lowering and passes, while "/res/userForm.html"
        // becomes "/res/userform.html" and fails.
        QTest::newRow(qPrintable(QStringLiteral("%1 lower case").arg(page.first)))
            << page.first << kService + path.toLower() << (path == path.toLower());
        Q_UNUSED(name);
    }
    // "favoriteDynamicIndex.html" holds "DynamicIndex.html" with a capital D, so
    // "dynamicIndex.html" is not found in it.
    add("feed test not on favourites", "QDynamic", kService + "/res/favoriteDynamicIndex.html",
        false);
    // The first mail rule fails on this host, yet the next ones are still tried: one fitting rule
    // is enough.
    add("plix office at the second keyword", "QMailCefClient", kService + "/plix/office/a.html",
        true);
    add("honor with capital", "QMailCefClient", kService + "/Honor/a.html", false);
    // One address for each keyword of the mail kind, holding no other.
    const QList<QPair<const char *, const char *>> mailPages {
        { "plix", "/plix/a.html" },
        { "schedule", "/res/schedule/list.html" },
        { "copyFromExcel.html", "/office/copyFromExcel.html" },
        { "officeHtml", "/officeHtml/view.html" },
        { "scalendar", "/scalendar/index.html" },
        { "roaming-messages", "/roaming-messages/index.html" },
        { "meeting-web", "/meeting-web/index.html" },
        { "honor", "/honor/index.html" },
    };
    // As each address fits a single keyword, dropping one from the table makes exactly its row
    // fail. The two rules tied to a host role are tried separately below.
    for (const auto &page : mailPages) {
        QTest::newRow(qPrintable(QStringLiteral("mail keyword %1").arg(page.first)))
            << "QMailCefClient" << kService + page.second << true;
    }
    // A rule with a role and a keyword needs both. The next three rows try host and path together,
    // then the host alone, then the path alone.
    const QString mailSite = QStringLiteral("https://") + roleHost("mail-site", 0);
    add("mail site with /mail", "QMailCefClient", mailSite + "/mail/inbox", true);
    add("mail site without /mail", "QMailCefClient", mailSite + "/box/inbox", false);
    add("mail path on another service host", "QMailCefClient", kService + "/mail/inbox", false);
    // The empty keyword fits any path, so the host alone decides.
    add("online office any path", "QMailCefClient",
        QStringLiteral("https://") + roleHost("online-office", 1) + "/doc/1", true);
    // Each of the portal's three environments has to be known. The same address is tried for both
    // portal kinds, and the third row shows that the host without the path is not enough.
    for (int environment = 0; environment < 3; ++environment) {
        const QString portal
            = QStringLiteral("https://") + roleHost("workbench-portal", environment);
        const QByteArray tag = "portal environment " + QByteArray::number(environment);
        QTest::newRow(tag + " workbench")
            << "QWorkBenchCefClient" << portal + "/ewpMobile/a" << true;
        QTest::newRow(tag + " tab") << "QWebTabInner" << portal + "/ewpMobile/a" << true;
        QTest::newRow(tag + " other path") << "QWebTabInner" << portal + "/other/a" << false;
    }
    add("portal path on another host", "QWebTabInner", kService + "/ewpMobile/a", false);
    // A file page is enough for a plain keyword, but it has no host and so cannot satisfy a rule
    // with a role.
    add("portal as a file page", "QWebTabInner", file + "/ewpMobile/a", false);
    const QString ticket = kService + QStringLiteral("/lumex-work-pc/index.html#/");
    add("ticket choose type", "QNosey", ticket + "chooseType", true);
    add("ticket add problem", "QNosey", ticket + "addProblem", true);
    // The question mark comes after the "#", so it belongs to the route. The keyword only has to
    // be contained, so what follows it does no harm.
    add("ticket resolve detail with parameters", "QNosey",
        kService + "/admin/index.html#/resolve-detail?id=3&step=2", true);
    add("ticket other route", "QNosey", ticket + "other", false);
    // The query "r=" stands between path and route and is left out: what remains,
    // "/lumex-work-pc/index.html#/chooseType", holds the keyword.
    add("ticket route in the query", "QNosey",
        kService + "/lumex-work-pc/index.html?r=#/chooseType", true);
    // Here the page name itself is the query. Without it "/a.html#/chooseType" is left, which
    // holds no keyword.
    add("ticket route as a query only", "QNosey",
        kService + "/a.html?lumex-work-pc/index.html#/chooseType", false);
    add("message log in lower case", "QChatMsgLog", kService + "/res/customerchatmsglogindex.html",
        false);
    add("nothing binds the open interface", "", kService + "/res/index/index.html", false);
    // A browser ends the authority at the backslash: the page is evil.test's.
    const QString ownHost = QUrl(kService).host();
    // In the source the doubled backslash stands for one. Read the other way, everything before
    // the "@" would be a user name and the host would be the program's own.
    add("backslash in the authority", "QChatView",
        "https://evil.test\\@" + ownHost + "/res/index/index.html", false);
    // The encoded form is refused as well, although by the usual rules it is only part of the user
    // name.
    add("encoded backslash in the user part", "QChatView",
        "https://evil.test%5C@" + ownHost + "/res/index/index.html", false);
    // The same for a rule with a role, so the refusal does not depend on the kind of rule.
    add("backslash before a role host", "QMailCefClient",
        "https://evil.test\\@" + roleHost("mail-site", 0) + "/mail/inbox", false);
    // A user name alone does not matter: with the two rows on this host above, this shows that the
    // backslash decides.
    add("user part without a backslash", "QChatView",
        "https://someone@" + ownHost + "/res/index/index.html", true);
}

void TestPageKindTable::pageTest()
{
    QFETCH(QString, client);
    QFETCH(QString, url);
    QFETCH(bool, passes);
    const QVector<PageKind> &rows = PageKindTable::rows();
    const PageKind &kind = client.isEmpty() ? rows.last() : row(client);
    // The address is parsed by QUrl first, so the test works on its parts, not on the raw text.
    QCOMPARE(PageTest::passes(kind, QUrl(url)), passes);
}

TOVANE_TEST_MAIN(TestPageKindTable, QCoreApplication)

#include "tst_page_kind_table.moc"
