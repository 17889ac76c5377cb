/*
 * Puts awkward texts (quotes, wildcards, NUL, SQL fragments, very long, empty, null and
 * lone-surrogate strings) through the customer-service, service-number, notice and contact stores
 * and checks what comes back, what is found and what is deleted. init() opens an environment for
 * each test. Writes go through onWriterThread, reads follow on the test's thread, and DBTestKit
 * uses m_path to look at rows and schema in the file itself. roundTrips uses one value as key and
 * text at once, nullKeys repeats saves under a null key, and keywords runs five searches over one
 * set of texts.
 */
#include "basicinfo/contacts/dbblacklist.h"
#include "basicinfo/contacts/dbdeletedfriend.h"
#include "basicinfo/contacts/dbroomnotice.h"
#include "basicinfo/services/dbagentinfo.h"
#include "basicinfo/services/dbagentsession.h"
#include "basicinfo/services/dbchannel.h"
#include "basicinfo/services/dbchannelquickrply.h"
#include "basicinfo/services/dbchatandquickversion.h"
#include "basicinfo/services/dbchatsum.h"
#include "basicinfo/services/dbchatsummary.h"
#include "basicinfo/services/dbcommentagent.h"
#include "basicinfo/services/dbservicenumber.h"
#include "basicinfo/services/dbworkgroup.h"
#include "basicinfocase.h"
#include "testmain.h"

using BasicInfoCase::onWriterThread;

// Hostile texts as keys, texts and keywords of the customer-service and
// service tables: exact round trips, keyword matches as each search defines
// them, no change to the schema.
class TestDbCsHostile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Set in init() from the environment. It lets the tests count rows and read the schema without
    // going through the stores they check.
    QString m_path;

    // The texts the keyword searches run over, in the order they are saved.
    static QStringList keywordTexts()
    {
        // Many of the texts form pairs that differ just where a special character stands: 50%
        // beside 500, snake_case beside snakeXcase, a/b beside ab. A search that takes the
        // character as a wildcard, or drops it, finds both and so gives one hit too many.
        return { "save 50% now", "save 500 now", "snake_case", "snakeXcase", "abc def", "中文",
                 "文字", "path a/b", "path ab", "[x] box", "x box", "it's fine", "its fine" };
    }

private slots:
    void init()
    {
        m_env = BasicInfoCase::open(BasicInfoCase::caseName());
        QVERIFY(m_env);
        // Read after the null check, since QVERIFY leaves init() when no environment was opened.
        m_path = m_env->basicInfoPath();
    }

    void cleanup() { m_env.reset(); }

    void roundTrips_data()
    {
        // The one column serves as key, name, content and keyword, so each row tries its text in
        // all these roles.
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("O'Brien");
        QTest::newRow("double quote") << QStringLiteral("a\"b");
        QTest::newRow("percent") << QStringLiteral("50%");
        QTest::newRow("underscore") << QStringLiteral("a_b");
        // A keyword with this character has to find itself, so the character must not get lost
        // when a search escapes its wildcards.
        QTest::newRow("escape character") << QStringLiteral("x!y");
        QTest::newRow("slash") << QStringLiteral("a/b");
        // The length is passed because the text holds a NUL; without it the string would end after
        // the a.
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("drop table") << QStringLiteral("'; DROP TABLE cs_channel; --");
        // Pasted into a statement, this could close a string and a bracket and make the condition
        // true for every row. As a bound value it is plain text.
        QTest::newRow("or 1=1") << QStringLiteral("') OR 1=1 --");
        QTest::newRow("CJK") << QStringLiteral("客服中心");
        QTest::newRow("emoji") << QStringLiteral("🙂👍");
        QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('k'));
        QTest::newRow("empty") << QStringLiteral("");
    }

    void roundTrips()
    {
        QFETCH(QString, value);
        // Taken before the first write and compared after the last delete, so a schema change by a
        // step in between shows.
        const QString schema = DBTestKit::schemaOf(m_path);
        // The row with NUL and the one with 100,000 characters are saved and read by key but not
        // searched. The empty row passes this test and is left out by the condition at the search
        // block.
        const bool searchable = value.size() < 50000 && !value.contains(QChar(0));
        onWriterThread([&]() {
            CSChannelData channel;
            channel.channelId = value;
            channel.channelName = value;
            channel.robotICon = value;
            CSWorkGroupData group;
            group.workgroupId = value;
            group.workgroupName = value;
            channel.workGroups = { group };
            DBChannel::saveChannel(channel);
            // The list is one text with commas between the ids. The added x gives the empty row
            // something to read back.
            DBChannel::saveChannelTopList(value, value + ",x");
            AgentData agent;
            agent.agentJid = value;
            agent.name = value;
            agent.workGroupIds = QStringList { value };
            DBAgentInfo::saveAgentInfoList({ agent });
            DBAgentSession::saveAgentSessionId(value, value);
            DBChatSum::saveChatSumAgentSession(value);
            DBCommentAgent::saveCommentAgentSession(value);
            DBChannel::saveQuickReply({ value, false, value, value, value });
            DBChannelQuickRply::saveChannelQuickReply({ value, false, value, value, value });
            DBChatSummary::saveChatSum({ value, false, value, value, value });
            // Two versions under one key, told apart by the second argument; both are read back
            // below, so neither may overwrite the other.
            DBChatAndQuickVersion::saveVersion(value, "0", value);
            DBChatAndQuickVersion::saveVersion(value, "2", value);
            DBServiceData service;
            service.servicecode = value;
            service.name = value;
            service.menu = value;
            DBServiceNumber::saveServiceNumber(service);
            // The second save meets a row that already has the key. The notice and black-list
            // saves below are repeated for the same reason.
            DBServiceNumber::saveServiceNumber(service);
            DBServiceNumber::saveLocalServiceNumber(service);
            DBServiceNumber::saveServiceNumberVersion(value, value);
            NoticeData notice;
            notice.title = value;
            notice.content = value;
            DBRoomNotice::saveRoomNotice(value, notice);
            DBRoomNotice::saveRoomNotice(value, notice);
            DBDeletedFriend::saveDeletedFriend(value);
            FriendData blocked(value);
            blocked.card.nickName = value;
            DBBlackList::saveBatchBlackList({ blocked });
            DBBlackList::saveBatchBlackList({ blocked });
        });

        const CSChannelData channel = DBChannel::getChannel(value);
        QCOMPARE(channel.channelName, value);
        QCOMPARE(channel.robotICon, value);
        // value(0) gives a default item for an empty list, so a missing group fails the comparison
        // instead of reading past the end.
        QCOMPARE(channel.workGroups.value(0).workgroupName, value);
        // With a_b the saved list is "a_b,x" and its first entry is a_b. With the empty value it
        // is ",x"; the empty part is dropped, so x comes first.
        QCOMPARE(DBChannel::getChannelTopList(value).value(0), value.isEmpty() ? "x" : value);
        QCOMPARE(DBChatAndQuickVersion::getVersion(value, "0"), value);
        QCOMPARE(DBChatAndQuickVersion::getVersion(value, "2"), value);
        DBServiceData service;
        QVERIFY(DBServiceNumber::getServiceNumberData(value, service));
        QCOMPARE(service.menu, value);
        QCOMPARE(DBServiceNumber::getServiceNumberVersion(value), value);
        QCOMPARE(DBRoomNotice::getRoomNotice(value).content, value);
        QCOMPARE(DBRoomNotice::getAllRoomNotices().value(value).title, value);
        QVERIFY(DBDeletedFriend::getDeletedFriends().contains(value));
        QCOMPARE(DBBlackList::getBlackListPage(10, 0).value(0).card.nickName, value);
        if (!value.isEmpty()) {
            QCOMPARE(DBAgentInfo::getAgentInfo(value).name, value);
            QCOMPARE(DBAgentInfo::getAgentInfo(value).workGroupIds, QStringList { value });
            QCOMPARE(DBAgentSession::getAgentSessionId(value), value);
            QVERIFY(DBChatSum::isChatSumAgentSessionExist(value));
            QVERIFY(DBCommentAgent::isCommentAgentSessionExist(value));
            QCOMPARE(DBChannel::getAllQuickReply().value(0).quikrplyCont, value);
            QCOMPARE(DBChannelQuickRply::getAllChannelQuickReply().value(0).quikrplyPId, value);
            // An empty keyword does not filter, so the one saved summary is the first in the list.
            QCOMPARE(DBChatSummary::getChatSumList("").value(0).chatsumName, value);
            QCOMPARE(DBServiceNumber::getServiceNumbersByCodes({ value }).value(value).name,
                     value);
        }
        if (searchable && !value.isEmpty()) {
            QStringList contents;
            QVERIFY(DBChannel::searchQuickReply(value, contents));
            QVERIFY(DBChannelQuickRply::searchChannelQuickReply(value, contents));
            // Both searches were given the same list, so two copies show that the second one added
            // to it and did not replace what was there.
            QCOMPARE(contents, (QStringList { value, value }));
            QCOMPARE(DBChatSummary::getChatSumList(value).size(), 1);
            QCOMPARE(DBChannel::searchChannel(value).value(0).channelId, value);
            // This search treats % and _ as wildcards, yet 50% and a_b still match themselves, so
            // the check holds for those rows too.
            QCOMPARE(DBServiceNumber::searchServiceNumbers(value).value(0).servicecode, value);
        }

        // The deletes take their own rows only.
        onWriterThread([&]() {
            // This also removes the channel's work groups, as the row count in nullKeys() shows,
            // so the call after it runs with nothing left to delete.
            DBChannel::deleteChannel(value);
            DBWorkgroup::deleteWorkgroupByChannel(value);
            DBAgentInfo::deleteAgent(value);
            DBAgentSession::deleteAgentSessionId(value);
            DBChannel::deleteQuickReply(value);
            DBChannelQuickRply::deleteChannelQuickReply(value);
            DBChatSummary::deleteChatSum(value);
            DBServiceNumber::deleteServiceNumbers({ value });
            DBDeletedFriend::deleteDeletedFriend(value);
            DBBlackList::deleteBlackListById({ value });
        });
        // Counts cannot be negative, so a sum of 0 means that each of the seven tables is empty.
        QCOMPARE(DBTestKit::rows(m_path,
                                 "SELECT (SELECT count(*) FROM cs_channel) + (SELECT count(*) FROM "
                                 "cs_workgroup) + (SELECT count(*) FROM cs_agentInfo) + (SELECT "
                                 "count(*) FROM cs_quikrply) + (SELECT count(*) FROM "
                                 "servicenumber) + (SELECT count(*) FROM friendsblacklist) + "
                                 "(SELECT count(*) FROM deletedfriendnew)"),
                 QStringList { "0" });
        QCOMPARE(DBTestKit::schemaOf(m_path), schema);
    }

    // Supplies the two columns the test fetches: value, which is saved, and stored, which is
    // expected back.
    void loneSurrogates_data() { DBTestKit::addLoneSurrogateRows(); }

    void loneSurrogates()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        onWriterThread([&]() {
            CSChannelData channel;
            channel.channelId = value;
            channel.channelName = value;
            DBChannel::saveChannel(channel);
            DBServiceNumber::saveServiceNumberVersion(value, value);
        });
        // The lookup is made with the original value and not with its stored form, so saving and
        // reading must convert the key in the same way.
        QCOMPARE(DBChannel::getChannel(value).channelName, stored);
        QCOMPARE(DBServiceNumber::getServiceNumberVersion(value), stored);
    }

    // A null key is the empty key: what is saved under it is found, updated
    // and deleted again.
    void nullKeys()
    {
        // A default-built QString is null, and Qt binds a null string as SQL NULL. A comparison
        // with NULL is not true for any row, and a unique key admits NULL more than once. Bound
        // that way, a row could not be found by its key, and a second save would add another.
        const QString none;
        onWriterThread([&]() {
            // channelId is left unset and so is null, like none; the same goes for servicecode
            // further down.
            CSChannelData channel;
            channel.channelName = QStringLiteral("first");
            CSWorkGroupData group;
            group.workgroupId = QStringLiteral("g1");
            group.workgroupName = QStringLiteral("group");
            channel.workGroups = { group };
            DBChannel::saveChannel(channel);
            channel.channelName = QStringLiteral("second");
            // Same key and same group with a new name: the row has to be updated, and the group
            // must still be there once.
            DBChannel::saveChannel(channel);
            DBChannel::saveChannelTopList(none, QStringLiteral("a,b"));
            // The second list replaces the first and is not joined to it, so c alone is read back.
            DBChannel::saveChannelTopList(none, QStringLiteral("c"));
            DBChannel::saveQuickReply({ none, false, QStringLiteral("q"), QStringLiteral("qc"),
                                        QStringLiteral("p") });
            DBChatAndQuickVersion::saveVersion(none, QStringLiteral("0"), QStringLiteral("5"));
            DBChatAndQuickVersion::saveVersion(none, QStringLiteral("0"), QStringLiteral("6"));
            DBServiceData service;
            service.name = QStringLiteral("service");
            DBServiceNumber::saveServiceNumber(service);
            DBServiceNumber::saveServiceNumberVersion(none, QStringLiteral("v1"));
            DBServiceNumber::saveServiceNumberVersion(none, QStringLiteral("v2"));
        });
        const CSChannelData channel = DBChannel::getChannel(none);
        QCOMPARE(channel.channelName, QStringLiteral("second"));
        QCOMPARE(channel.workGroups.size(), 1);
        QCOMPARE(DBChannel::getChannelTopList(none), QStringList { "c" });
        QCOMPARE(DBChatAndQuickVersion::getVersion(none, QStringLiteral("0")), QStringLiteral("6"));
        DBServiceData service;
        QVERIFY(DBServiceNumber::getServiceNumberData(none, service));
        QCOMPARE(service.name, QStringLiteral("service"));
        QCOMPARE(DBServiceNumber::getServiceNumberVersion(none), QStringLiteral("v2"));
        onWriterThread([&]() {
            DBChannel::deleteChannel(none);
            DBChannel::deleteQuickReply(none);
            DBServiceNumber::deleteServiceNumbers({ none });
        });
        // The expected 3 is one row each in cs_topchannelIdlist, cs_chatandquickversion and
        // servicenumberversion, which the deletes above leave alone. A repeated save that added a
        // row would raise the sum. The groups count 0 although no call but deleteChannel dealt
        // with them.
        QCOMPARE(DBTestKit::rows(m_path,
                                 "SELECT (SELECT count(*) FROM cs_channel) + (SELECT count(*) FROM "
                                 "cs_workgroup) + (SELECT count(*) FROM cs_quikrply) + (SELECT "
                                 "count(*) FROM servicenumber) + (SELECT count(*) FROM "
                                 "cs_topchannelIdlist) + (SELECT count(*) FROM "
                                 "cs_chatandquickversion) + (SELECT count(*) FROM "
                                 "servicenumberversion)"),
                 QStringList { "3" });
    }

    // The service-number search alone keeps "%" and "_" as wildcards; the
    // keyword is still a bound value.
    void keywords_data()
    {
        // The column found is for the reply, summary and channel searches, which take the keyword
        // literally; services is for the service-number search.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("services");
        // Literally, 50% is in one text. As a pattern it asks for 50 and then anything, which
        // "save 500 now" meets as well.
        QTest::newRow("percent") << "50%" << QStringList { "save 50% now" }
                                 << QStringList { "save 50% now", "save 500 now" };
        // As a wildcard this stands for any one character, so every non-empty text matches.
        QTest::newRow("underscore") << "_" << QStringList { "snake_case" } << keywordTexts();
        // As a pattern this is e, one character, 5, any run, w. In "save 500 now" these are the e,
        // the space, the 5, "00 no" and the w. No text contains the keyword literally.
        QTest::newRow("percent and underscore")
            << "e_5%w" << QStringList {} << QStringList { "save 50% now", "save 500 now" };
        QTest::newRow("ASCII case") << "ABC" << QStringList { "abc def" }
                                    << QStringList { "abc def" };
        QTest::newRow("CJK") << "中" << QStringList { "中文" } << QStringList { "中文" };
        QTest::newRow("slash") << "a/b" << QStringList { "path a/b" }
                               << QStringList { "path a/b" };
        // The brackets are plain characters and not a set, so "x box" is not found.
        QTest::newRow("bracket") << "[x]" << QStringList { "[x] box" }
                                 << QStringList { "[x] box" };
        QTest::newRow("apostrophe") << "it's" << QStringList { "it's fine" }
                                    << QStringList { "it's fine" };
        // No text contains a !, so nothing may be found. If the ! in the keyword acted as an
        // escape, the rest would match the _ in snake_case.
        QTest::newRow("escape character") << "!_" << QStringList {} << QStringList {};
        QTest::newRow("nothing") << "zzz" << QStringList {} << QStringList {};
    }

    void keywords()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        QFETCH(QStringList, services);
        const QStringList texts = keywordTexts();
        onWriterThread([&]() {
            int n = 0;
            for (const QString &text : texts) {
                // The ids 0 to 12 contain none of the keywords literally, so a hit in the literal
                // searches comes from the text.
                const QString id = QString::number(n++);
                DBChannel::saveQuickReply({ id, false, id, text, "" });
                DBChannelQuickRply::saveChannelQuickReply({ id, false, id, text, "" });
                DBChatSummary::saveChatSum({ id, false, id, text, "" });
                CSChannelData channel;
                channel.channelId = id;
                channel.channelName = text;
                DBChannel::saveChannel(channel);
                DBServiceData service;
                service.servicecode = id;
                service.name = text;
                DBServiceNumber::saveServiceNumber(service);
            }
        });
        QStringList replies;
        // The result tells that the search ran, not that it found something: it has to be true for
        // the rows that expect an empty list as well.
        QVERIFY(DBChannel::searchQuickReply(keyword, replies));
        // The comparison includes the order, so hits have to come back in the order in which the
        // texts were saved.
        QCOMPARE(replies, found);
        QStringList channelReplies;
        QVERIFY(DBChannelQuickRply::searchChannelQuickReply(keyword, channelReplies));
        QCOMPARE(channelReplies, found);
        QStringList summaries;
        for (const ChatSummaryData &data : DBChatSummary::getChatSumList(keyword))
            summaries << data.chatsumCont;
        QCOMPARE(summaries, found);
        QStringList channels;
        for (const CSChannelData &data : DBChannel::searchChannel(keyword))
            channels << data.channelName;
        QCOMPARE(channels, found);
        QStringList serviceNames;
        for (const DBServiceData &data : DBServiceNumber::searchServiceNumbers(keyword))
            serviceNames << data.name;
        QCOMPARE(serviceNames, services);

        // A keyword holding NUL runs without error.
        QStringList contents;
        // The hits are not compared: this call has to return true, and the summary search after it
        // has to return.
        QVERIFY(DBChannel::searchQuickReply(QString::fromUtf16(u"a\0b", 3), contents));
        DBChatSummary::getChatSumList(QString::fromUtf16(u"a\0b", 3));
    }
};

TOVANE_TEST_MAIN(TestDbCsHostile, QCoreApplication)
#include "tst_db_cs_hostile.moc"
