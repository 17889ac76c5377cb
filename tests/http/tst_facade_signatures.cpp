// The connections the program's callers make to the API facade by signature
// text, and every shortened form of its signals with defaults: each connects
// and delivers the leading values of what the facade emits.
#include "attention/httpatme.h"
#include "attention/httpconernoperation.h"
#include "circle/httpdynamicfun.h"
#include "emoji/httpcloudemotion.h"
#include "facade/httpmgr.h"
#include "favorite/httpfavorite.h"
#include "medal/httpgloryhall.h"
#include "message/httphistorymsg.h"
#include "message/httpopenplatform.h"
#include "org/httporgfun.h"
#include "profile/httpprofilefun.h"
#include "roster/httpcontactfun.h"
#include "signalrecorder.h"
#include "testmain.h"
#include "transfer/httpsharefile.h"

#include <QMap>
#include <QTest>

#include <functional>

using Emit = FacadeCall;

namespace {

// Only the id is filled in and every other field keeps its default. The test of the callers'
// connections reads this id back out of the delivered record, while the shortened forms leave the
// whole record uncompared.
DynamicResponseData postWithId(const QString &statusId)
{
    DynamicResponseData data;
    data.statusId = statusId;
    return data;
}

// One entry is enough, because the receiving slots note only the requestId of the first element.
// An emission that lost its list would note an empty id instead of "r1" and fail the comparison.
QList<CloudEmotionData> oneEmoticon()
{
    CloudEmotionData emoticon;
    emoticon.requestId = QStringLiteral("r1");
    return { emoticon };
}

// What each signal with defaults is emitted with here, in full: the emission
// and its values (invalid: a record, not compared).
struct FullEmission
{
    // Emits the signal with all its arguments, so a receiver of a shortened form has to get its
    // values from the full emission.
    Emit send;
    // One entry per parameter, in the order of the signal's declaration. The position matters,
    // since a shortened form is checked against the first entries of this list.
    QVariantList values;
};

// Maps a signal's bare name, without parameters, to its emission. The names are matched with those
// the meta-object reports, so a signal that gains a default argument needs an entry here, and an
// entry whose name matches no signal makes the final count in shortenedForms_data() fail.
// Neighbouring values of the same type differ, as in 3 and 1 or "c1" and "s1", so that exchanged
// arguments show up.
QMap<QString, FullEmission> fullEmissions()
{
    // A default-constructed QVariant is invalid, which is the mark shortenedForms() skips by. It
    // still takes up its place, so the values after it stay aligned with their parameters.
    const QVariant record;
    // The lambdas that use these lists capture them by copy, because they are run long after this
    // function has returned and its locals are gone.
    const QList<DynamicResponseData> posts { postWithId(QStringLiteral("s1")) };
    const QList<TopicData> topics { TopicData() };
    return {
        { "signal_publishDynamicDone",
          { [](HttpMgr *f) { emit f->signal_publishDynamicDone(true, 3, 1, postWithId("s9")); },
            { true, 3, 1, record } } },
        { "signal_deleteDynamicDone",
          { [](HttpMgr *f) { emit f->signal_deleteDynamicDone(true, "s1", 1); },
            { true, "s1", 1 } } },
        { "signal_getDynamicDone",
          { [=](HttpMgr *f) {
               // The request type is marked as a record too, so it is not compared. A form of four
               // parameters would be checked against true, "u1" and 1, with the third place only
               // counted.
               emit f->signal_getDynamicDone(true, "u1", DynamicRequestData::TopicStatuses, 1,
                                             posts, TopicData(), 5);
           },
            { true, "u1", record, 1, record, record, 5 } } },
        { "signal_updateDynamicDone",
          { [=](HttpMgr *f) { emit f->signal_updateDynamicDone(true, "k", 1, posts); },
            { true, "k", 1, record } } },
        { "signal_getDynamicByIdDone",
          { [](HttpMgr *f) { emit f->signal_getDynamicByIdDone(true, 1, postWithId("s1")); },
            { true, 1, record } } },
        { "signal_commentDynamicDone",
          { [](HttpMgr *f) {
               emit f->signal_commentDynamicDone(true, 2, 1, "c1", "s1", postWithId("s1"));
           },
            { true, 2, 1, "c1", "s1", record } } },
        { "signal_deleteCommentDone",
          { [](HttpMgr *f) { emit f->signal_deleteCommentDone(true, 4, "s1", "c1", 1); },
            { true, 4, "s1", "c1", 1 } } },
        { "signal_getCommentContentDone",
          { [=](HttpMgr *f) {
               emit f->signal_getCommentContentDone(true, "k", "s1", 1, "u1", posts);
           },
            { true, "k", "s1", 1, "u1", record } } },
        { "signal_praiseDynamicDone",
          { [](HttpMgr *f) { emit f->signal_praiseDynamicDone(true, 0, "k", "s1", 1, "57", 3); },
            { true, 0, "k", "s1", 1, "57", 3 } } },
        { "signal_cancelPraiseDone",
          { [](HttpMgr *f) { emit f->signal_cancelPraiseDone(true, 0, "k", "s1", 1, 2); },
            { true, 0, "k", "s1", 1, 2 } } },
        { "signal_getNoticeCountDone",
          { [](HttpMgr *f) { emit f->signal_getNoticeCountDone(true, 7, 1, "i9"); },
            { true, 7, 1, "i9" } } },
        { "signal_getNoticeContentDone",
          { [=](HttpMgr *f) { emit f->signal_getNoticeContentDone(true, 1, posts); },
            { true, 1, record } } },
        { "signal_clearNoticeDone",
          { [](HttpMgr *f) { emit f->signal_clearNoticeDone(true, 1); }, { true, 1 } } },
        { "signal_getHomeTimelineFinished",
          { [=](HttpMgr *f) { emit f->signal_getHomeTimelineFinished(true, 1, posts); },
            { true, 1, record } } },
        { "signal_getSquareListFinished",
          { [=](HttpMgr *f) { emit f->signal_getSquareListFinished(true, 1, posts); },
            { true, 1, record } } },
        { "signal_getHotStatusDone",
          { [=](HttpMgr *f) { emit f->signal_getHotStatusDone(true, 1, posts); },
            { true, 1, record } } },
        { "signal_getHotTopicsDone",
          { [=](HttpMgr *f) { emit f->signal_getHotTopicsDone(true, 1, topics); },
            { true, 1, record } } },
        { "signal_getLatestTopicDone",
          { [=](HttpMgr *f) { emit f->signal_getLatestTopicDone(true, 1, topics); },
            { true, 1, record } } },
        { "signal_searchTopicDone",
          { [=](HttpMgr *f) { emit f->signal_searchTopicDone(true, 1, topics); },
            { true, 1, record } } },
        { "signal_getLatestStatusIdDone",
          { [](HttpMgr *f) { emit f->signal_getLatestStatusIdDone(true, 1, postWithId("s1")); },
            { true, 1, record } } },
        { "signal_getTopicClassDone",
          { [=](HttpMgr *f) {
               // The two lists are the last entries, so only true and 1 are compared here, and the
               // lists only count towards the number of delivered arguments.
               emit f->signal_getTopicClassDone(true, 1, { TopicClassData() }, topics);
           },
            { true, 1, record, record } } },
        { "signal_getTopicListByIdDone",
          { [=](HttpMgr *f) { emit f->signal_getTopicListByIdDone(true, "c1", 1, topics); },
            { true, "c1", 1, record } } },
        { "signal_getForumEssenseStatusFinished",
          { [=](HttpMgr *f) { emit f->signal_getForumEssenseStatusFinished(true, posts); },
            { true, record } } },
        { "signal_queryForumAdminFinished",
          { [](HttpMgr *f) { emit f->signal_queryForumAdminFinished(true, { "t1" }); },
            { true, QStringList { "t1" } } } },
        { "signal_inblack", { [](HttpMgr *f) { emit f->signal_inblack(1); }, { 1 } } },
        { "signal_searchFinished",
          { [](HttpMgr *f) {
               // Three of the five values are records. What is compared is the 2 in second place
               // and, in a form that still carries it, the closing "tom".
               emit f->signal_searchFinished(SearchResponseData(), 2, OrgElementList(), MucData(),
                                             "tom");
           },
            { record, 2, record, record, "tom" } } },
    };
}

} // namespace

// The callers' ends of the connections, with the signatures they declare.
class CallerEnds : public QObject
{
    Q_OBJECT

public:
    // Holds the label of the slot that ran last. It starts empty and no row expects an empty
    // label, so an emission that reaches no slot cannot pass.
    QString lastCall;
    // Copies of the arguments of that same call, or of the one field that stands for a record, so
    // they remain readable after the emission has ended.
    QVariantList lastValues;

signals:
    // Nothing in this class emits it. The facade's signal is connected straight to it, and a
    // second connection leads from here to slot_relayedCloudList().
    void signal_getCloudEmotionListFinished(bool bSucced, int nCode,
                                            QList<CloudEmotionData> dataList, QString strVersion);

public slots:
    // Qt normalises "const QString &" to "QString" in signature text, so this slot fits a signal
    // that declares a plain QString.
    void slot_getNoticeCountDone(bool bSucced, int count, int nSendReqType,
                                 const QString &noticeImgId)
    {
        note("notice count", { bSucced, count, nSendReqType, noticeImgId });
    }
    // The id stands for the whole record, which keeps the noted values to plain types that a
    // QVariantList comparison can handle.
    void slot_getLatestStatusIdDone(bool bSucced, int nSendReqType, DynamicResponseData data)
    {
        note("latest status id", { bSucced, nSendReqType, data.statusId });
    }
    void slot_getCloudPromotionEnableFinished(bool bSucced, int nCode, bool bIsEnable,
                                              const QString &strIconId, const QString &strFileName)
    {
        note("promotion switch", { bSucced, nCode, bIsEnable, strIconId, strFileName });
    }
    // Non-const references are not removed when Qt normalises a signature, so signal and slot must
    // both spell out the "&". The slot gets the emitter's own variables, and noting them takes
    // copies.
    void slot_queryConcernPeopleListFinished(bool bIsSucess, QStringList &strJids,
                                             QString &strVersion)
    {
        note("followed people", { bIsSucess, strJids, strVersion });
    }
    // value(0) gives a default element for an empty list, so a missing entry ends in a failed
    // comparison and not in an out-of-range access. The other slots that take a list do the same.
    void slot_addCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                      QString strVersion)
    {
        note("cloud add", { bSucced, nCode, dataList.value(0).requestId, strVersion });
    }
    void slot_deleteCloudEmotionFinished(bool bSucced, int nCode, QString strVersion)
    {
        note("cloud delete", { bSucced, nCode, strVersion });
    }
    void slot_moveCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                       QString strVersion)
    {
        note("cloud move", { bSucced, nCode, dataList.value(0).requestId, strVersion });
    }
    void slot_getCloudPromotionEmotionListFinished(bool bSucced, int nCode,
                                                   QList<CloudEmotionData> dataList,
                                                   QString strVersion)
    {
        note("promotion list", { bSucced, nCode, dataList.value(0).requestId, strVersion });
    }
    void slot_UserAuthorityError(QString strErrorCode)
    {
        note("authority error", { strErrorCode });
    }
    // Connected only to this class's own signal and never to the facade directly. The label "cloud
    // list" therefore proves that both hops worked.
    void slot_relayedCloudList(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                               QString strVersion)
    {
        note("cloud list", { bSucced, nCode, dataList.value(0).requestId, strVersion });
    }

private:
    // Every slot ends here. A later call overwrites an earlier one, so only the last delivery can
    // be checked.
    void note(const QString &call, const QVariantList &values)
    {
        lastCall = call;
        lastValues = values;
    }
};

// The three tests look at the facade from different sides. The first makes the callers'
// connections on the shared instance, the second finds the shortened signals by reflection and
// receives each on a facade of its own, and the third only compares declared types and emits
// nothing.
class TestFacadeSignatures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a function ending in _data first and then calls its partner once for each row
    // it added.
    void callerConnections_data();
    void callerConnections();
    void shortenedForms_data();
    void shortenedForms();
    void signalsKeepTheClientsTypes();
};

// Each row carries both ends of one connection as text, the emission to make, and the label and
// values the receiving slot should then have noted. A new caller connection needs only a new row
// and, for a new signature, a slot in CallerEnds.
void TestFacadeSignatures::callerConnections_data()
{
    // The SIGNAL() and SLOT() macros put a code digit in front of the signature, which
    // QObject::connect() needs to tell the two apart. The texts are therefore passed on untouched,
    // unlike the bare signatures used for the shortened forms.
    QTest::addColumn<QByteArray>("facadeSignal");
    QTest::addColumn<QByteArray>("callerEnd"); // SLOT() or SIGNAL() text
    QTest::addColumn<Emit>("emission");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QVariantList>("values");

    // The main window.
    QTest::newRow("notice count")
        << QByteArray(SIGNAL(signal_getNoticeCountDone(bool, int, int, QString)))
        << QByteArray(SLOT(slot_getNoticeCountDone(bool, int, int, const QString &)))
        << Emit([](HttpMgr *f) { emit f->signal_getNoticeCountDone(true, 7, 1, "i9"); })
        << "notice count" << QVariantList { true, 7, 1, "i9" };
    // The expected "42" is the statusId inside the emitted record, so the row shows that the
    // record arrives with its content and not just that the slot is called.
    QTest::newRow("latest status id")
        << QByteArray(SIGNAL(signal_getLatestStatusIdDone(bool, int, DynamicResponseData)))
        << QByteArray(SLOT(slot_getLatestStatusIdDone(bool, int, DynamicResponseData)))
        << Emit([](HttpMgr *f) { emit f->signal_getLatestStatusIdDone(true, 0, postWithId("42")); })
        << "latest status id" << QVariantList { true, 0, "42" };
    // The two closing texts differ, so an icon id and a file name delivered in the wrong order
    // would fail the row.
    QTest::newRow("promotion switch")
        << QByteArray(
               SIGNAL(signal_getCloudPromotionEnableFinished(bool, int, bool, QString, QString)))
        << QByteArray(SLOT(slot_getCloudPromotionEnableFinished(bool, int, bool, const QString &,
                                                                const QString &)))
        << Emit([](HttpMgr *f) {
               emit f->signal_getCloudPromotionEnableFinished(true, 0, true, "p1", "p.gif");
           })
        << "promotion switch" << QVariantList { true, 0, true, "p1", "p.gif" };
    // The reference parameters cannot bind to temporaries, hence the two named variables in the
    // lambda. They live until the emission returns, which is long enough because the slot runs
    // within it.
    QTest::newRow("followed people")
        << QByteArray(SIGNAL(signal_queryConcernPeopleListFinished(bool, QStringList &, QString &)))
        << QByteArray(SLOT(slot_queryConcernPeopleListFinished(bool, QStringList &, QString &)))
        << Emit([](HttpMgr *f) {
               QStringList ids { "u2", "u3" };
               QString version = QStringLiteral("17");
               emit f->signal_queryConcernPeopleListFinished(true, ids, version);
           })
        << "followed people" << QVariantList { true, QStringList { "u2", "u3" }, "17" };

    // The emoticon manager: the list to a signal of its own, four to slots.
    QTest::newRow("cloud list, relayed on")
        << QByteArray(SIGNAL(
               signal_getCloudEmotionListFinished(bool, int, QList<CloudEmotionData>, QString)))
        << QByteArray(SIGNAL(
               signal_getCloudEmotionListFinished(bool, int, QList<CloudEmotionData>, QString)))
        << Emit([](HttpMgr *f) {
               emit f->signal_getCloudEmotionListFinished(true, 0, oneEmoticon(), "6");
           })
        << "cloud list" << QVariantList { true, 0, "r1", "6" };
    QTest::newRow("cloud add") << QByteArray(
        SIGNAL(signal_addCloudEmotionFinished(bool, int, QList<CloudEmotionData>, QString)))
                               << QByteArray(SLOT(slot_addCloudEmotionFinished(
                                      bool, int, QList<CloudEmotionData>, QString)))
                               << Emit([](HttpMgr *f) {
                                      emit f->signal_addCloudEmotionFinished(true, 0, oneEmoticon(),
                                                                             "7");
                                  })
                               << "cloud add" << QVariantList { true, 0, "r1", "7" };
    // The one row that emits false. With its code 3 it shows that a failed result passes through
    // the connection unchanged.
    QTest::newRow("cloud delete")
        << QByteArray(SIGNAL(signal_deleteCloudEmotionFinished(bool, int, QString)))
        << QByteArray(SLOT(slot_deleteCloudEmotionFinished(bool, int, QString)))
        << Emit([](HttpMgr *f) { emit f->signal_deleteCloudEmotionFinished(false, 3, "8"); })
        << "cloud delete" << QVariantList { false, 3, "8" };
    QTest::newRow("cloud move") << QByteArray(
        SIGNAL(signal_moveCloudEmotionFinished(bool, int, QList<CloudEmotionData>, QString)))
                                << QByteArray(SLOT(slot_moveCloudEmotionFinished(
                                       bool, int, QList<CloudEmotionData>, QString)))
                                << Emit([](HttpMgr *f) {
                                       emit f->signal_moveCloudEmotionFinished(true, 0,
                                                                               oneEmoticon(), "9");
                                   })
                                << "cloud move" << QVariantList { true, 0, "r1", "9" };
    QTest::newRow("promotion list")
        << QByteArray(SIGNAL(signal_getCloudPromotionEmotionListFinished(
               bool, int, QList<CloudEmotionData>, QString)))
        << QByteArray(SLOT(slot_getCloudPromotionEmotionListFinished(
               bool, int, QList<CloudEmotionData>, QString)))
        << Emit([](HttpMgr *f) {
               emit f->signal_getCloudPromotionEmotionListFinished(true, 0, oneEmoticon(), "3");
           })
        << "promotion list" << QVariantList { true, 0, "r1", "3" };

    // The feed post manager.
    QTest::newRow("authority error")
        << QByteArray(SIGNAL(signal_UserAuthorityError(QString)))
        << QByteArray(SLOT(slot_UserAuthorityError(QString)))
        << Emit([](HttpMgr *f) { emit f->signal_UserAuthorityError("490"); }) << "authority error"
        << QVariantList { "490" };
}

// Connects as the row says, emits once and looks at what CallerEnds noted. The facade outlives the
// rows, but the caller is a local object: its destruction drops its connections, so no row hears
// the emission of another.
void TestFacadeSignatures::callerConnections()
{
    QFETCH(QByteArray, facadeSignal);
    QFETCH(QByteArray, callerEnd);
    QFETCH(Emit, emission);
    QFETCH(QString, call);
    QFETCH(QVariantList, values);

    // The callers reach the one facade of the process.
    HttpMgr *facade = HttpMgr::instance();
    // A second call has to return the same object, and that object has no QObject parent that
    // could delete it.
    QCOMPARE(HttpMgr::instance(), facade);
    QCOMPARE(facade->parent(), nullptr);
    CallerEnds caller;
    // A connection made from text is only checked at run time. One that does not match, through a
    // renamed signal or a changed parameter type, gives a connection that tests false, and the row
    // stops here.
    QVERIFY(QObject::connect(facade, facadeSignal.constData(), &caller, callerEnd.constData()));
    // The emoticon manager's own signal carries the list on to its panel.
    QObject::connect(&caller, &CallerEnds::signal_getCloudEmotionListFinished, &caller,
                     &CallerEnds::slot_relayedCloudList);
    // Sender and receiver live in the same thread, so the slots have run by the time this returns
    // and no event loop is needed.
    emission(facade);
    QCOMPARE(caller.lastCall, call);
    QCOMPARE(caller.lastValues, values);
}

// Builds its rows from the meta-object and not from a written list. For every default argument moc
// adds one more method marked Cloned: a signal (bool, int = 0, QString = "") would appear with
// three, two and one parameters. Each form of a signal listed in fullEmissions() becomes a row.
void TestFacadeSignatures::shortenedForms_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<Emit>("emission");
    QTest::addColumn<QVariantList>("values");

    const QMap<QString, FullEmission> emissions = fullEmissions();
    // A set, because several forms share one name and a signal should count once.
    QSet<QString> covered;
    const QMetaObject &meta = HttpMgr::staticMetaObject;
    // Starting at methodOffset() leaves out what HttpMgr inherits. QObject's destroyed() has a
    // shortened form as well, which would otherwise be demanded in the table.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const QString name = QString::fromLatin1(method.name());
        // Only the full form of a signal not in the table is passed over. A shortened form not in
        // the table goes on to the check below and fails it by name, which is how a newly added
        // default argument is noticed.
        if (!(method.attributes() & QMetaMethod::Cloned) && !emissions.contains(name))
            continue;
        // Every shortened form comes from a signal emitted here in full.
        QVERIFY2(emissions.contains(name), qPrintable(name));
        covered.insert(name);
        const FullEmission &full = emissions.value(name);
        // The form's parameter count cuts the value list. For signal_praiseDynamicDone, a form of
        // five parameters would expect true, 0, "k", "s1", 1 and drop "57" and 3. If the table
        // holds fewer values than the signal has parameters, the cut list stays short and the size
        // comparison in shortenedForms() fails.
        QTest::newRow(method.methodSignature().constData())
            << method.methodSignature() << full.send << full.values.mid(0, method.parameterCount());
    }
    // An entry that no signal answers to, for instance after a rename, leaves the covered set
    // smaller than the table.
    QCOMPARE(covered.size(), emissions.size());
}

// Emits the full signal and listens on one of its forms. Qt delivers an emission to connections
// made on a shortened form as well, handing over only the leading arguments that form declares.
void TestFacadeSignatures::shortenedForms()
{
    QFETCH(QByteArray, signature);
    QFETCH(Emit, emission);
    QFETCH(QVariantList, values);

    // A facade of its own for each row, so nothing connected to the shared instance takes part.
    HttpMgr facade;
    const SignalRecorder receiver(&facade, signature);
    QVERIFY(receiver.isConnected());
    emission(&facade);
    // Exactly one delivery for one emission. This also makes the call to first() below valid.
    QCOMPARE(receiver.count(), 1);
    const QVariantList delivered = receiver.emissions().first().arguments;
    // Compared before the loop, which indexes the delivered list by the length of the expected
    // one. It also covers the number of arguments that are records and not compared.
    QCOMPARE(delivered.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        // Invalid entries stand for records and are passed over, while their positions still
        // count.
        if (values.at(i).isValid())
            QCOMPARE(delivered.at(i), values.at(i));
    }
}

// Each relayed signal declares the parameter types of the client signal of
// the same name (the favourite delete a leading part of them), so every
// signal-to-signal relay can be made.
void TestFacadeSignatures::signalsKeepTheClientsTypes()
{
    // Static meta-objects describe the signals without any client being created. A client class
    // whose signals the facade relays has to be in this list, or its signals are reported as not
    // found.
    const QList<const QMetaObject *> clients {
        &HttpContactFun::staticMetaObject, &HttpProfileFun::staticMetaObject,
        &HttpOrgFun::staticMetaObject,     &HttpOpenPlatForm::staticMetaObject,
        &HttpDynamicFun::staticMetaObject, &HttpCloudEmotion::staticMetaObject,
        &HttpFavorite::staticMetaObject,   &HttpGloryHall::staticMetaObject,
        &HttpShareFile::staticMetaObject,  &HttpHistoryMsg::staticMetaObject,
        &HttpAtMe::staticMetaObject,       &HttpConernOperation::staticMetaObject,
    };
    const QMetaObject &facade = HttpMgr::staticMetaObject;
    // Counts the signals that passed, for the closing comparison. Without it, a facade that lost
    // signals would still go through the loop without a failure.
    int relayed = 0;
    for (int i = facade.methodOffset(); i < facade.methodCount(); ++i) {
        const QMetaMethod signal = facade.method(i);
        // A shortened form has a leading part of the full form's types, so comparing the full
        // forms is enough.
        if (signal.methodType() != QMetaMethod::Signal
            || (signal.attributes() & QMetaMethod::Cloned))
            continue;
        // The download result is the facade's own.
        if (signal.name() == "signal_downloadAvatarFinished")
            continue;
        // Set by the first client that declares a signal of this name. The search does not stop
        // there, so if two clients share a name, both must agree with the facade.
        bool found = false;
        for (const QMetaObject *client : clients) {
            for (int j = client->methodOffset(); j < client->methodCount(); ++j) {
                const QMetaMethod source = client->method(j);
                if (source.methodType() != QMetaMethod::Signal || source.name() != signal.name()
                    || (source.attributes() & QMetaMethod::Cloned))
                    continue;
                found = true;
                // These are normalised type names, the same form Qt compares when it makes a
                // connection from text.
                QList<QByteArray> types = source.parameterTypes();
                // Here the facade may declare fewer parameters. If the client had three and the
                // facade two, only the client's first two would be compared. Qt allows such a
                // connection, since a receiver may take fewer arguments than the sender emits.
                if (signal.name() == "signal_deleteFavoriteFinished")
                    types = types.mid(0, signal.parameterCount());
                QVERIFY2(signal.parameterTypes() == types, signal.methodSignature().constData());
            }
        }
        QVERIFY2(found, signal.methodSignature().constData());
        ++relayed;
    }
    // Adding or removing a relayed signal changes this number, so it has to be updated together
    // with the facade.
    QCOMPARE(relayed, 100);
}

// The classes with Q_OBJECT are defined in this source file and not in a header, so moc's output
// for them has to be included after them.
TOVANE_TEST_MAIN(TestFacadeSignatures, QCoreApplication)
#include "tst_facade_signatures.moc"
