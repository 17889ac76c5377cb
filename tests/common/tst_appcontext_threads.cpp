/*
 * Runs one AppContext under two threads and checks what survives. In the first test a loader
 * thread sets ten members per round through writeRound, while the test's own thread collects them
 * with readRound and expects whole values whose round does not fall back. In the second, both
 * threads edit the same three tables through the update calls, and the entries are counted
 * afterwards. Both tests join the loader before their final checks, so those read a context that
 * no longer changes.
 */
#include "core/appcontext.h"
#include "testmain.h"

#include <QThread>

#include <atomic>

namespace {

// Rounds count from 0, so the last one written is kRounds - 1, here 2999.
const int kRounds = 3000;

// Every member a loader thread writes, set in one round with values that carry
// the round number, so a reader can tell a torn or mixed value.
void writeRound(AppContext &context, int round)
{
    const QString n = QString::number(round);

    SysUIData skin;
    skin.themeName = n;
    // Two equal entries make a mixture visible: a list with round 6 in one place and round 7 in
    // the other fails the comparison in readRound.
    context.setSkinList(QList<SysUIData>() << skin << skin);

    BubblePackData pack;
    pack.packId = n;
    context.setBubblePackList({ pack });

    GIFEMOTICON emoticon;
    emoticon.shortcut = n;
    // The key and both entries carry the round, so readRound can match a list against the key it
    // is stored under.
    context.setEmoticonList({ { n, { emoticon, emoticon } } });
    context.setCloudEmoticonList({ { n, emoticon } });
    context.setPromotionEmoticonList({ { n, emoticon } });
    context.setEmoticonGroupMap({ { n, { n, n } } });
    context.setEmoticonCodeList({ { n, n } });
    context.setEmoticonNameMap({ { n, n } });
    context.setCodeNameMap({ { round, n } });
    context.setEmojiCodeMap({ { n, round } });
}

// Reads every member once and checks that each value is whole: one round's
// value, never a mixture. Answers the smallest round seen (-1 while a member
// is still empty), or sets `error`.
int readRound(const AppContext &context, QString *error)
{
    // Starts above every round written, so the first number noted replaces it.
    int seen = INT_MAX;
    const auto note = [&seen, error](const QString &text) {
        bool ok = false;
        const int round = text.toInt(&ok);
        if (!ok && !text.isEmpty())
            *error = QStringLiteral("not a round: ") + text;
        // Rounds 7, 7 and 6 give 6: members are set one after another, so a read may span two
        // rounds, and the oldest counts. An empty text gives -1, which qMin then keeps through the
        // later members.
        seen = ok ? qMin(seen, round) : -1;
    };
    const auto expect = [error](bool condition, const char *what) {
        if (!condition)
            *error = QString::fromLatin1(what);
    };

    const QList<SysUIData> skins = context.getSkinList();
    if (!skins.isEmpty())
        expect(skins.size() == 2 && skins.at(0).themeName == skins.at(1).themeName,
               "skin list mixed");
    // For an empty list value(0) answers a default entry, whose empty name counts as "not set yet"
    // and not as an error.
    note(skins.value(0).themeName);
    note(context.getBubblePackList().value(0).packId);

    const auto emoticons = context.getEmoticonList();
    if (!emoticons.isEmpty())
        expect(emoticons.first().size() == 2
                   && emoticons.first().at(0).shortcut == emoticons.firstKey(),
               "emoticon list mixed");
    // firstKey() and first() need a map with entries, so an empty one is passed on as an empty
    // text instead.
    note(emoticons.isEmpty() ? QString() : emoticons.firstKey());
    const auto cloud = context.getCloudEmoticonList();
    note(cloud.isEmpty() ? QString() : cloud.first().shortcut);
    const auto promotion = context.getPromotionEmoticonList();
    note(promotion.isEmpty() ? QString() : promotion.first().shortcut);
    const auto groups = context.getEmoticonGroupMap();
    note(groups.isEmpty() ? QString() : groups.first().value(1));
    const auto codes = context.getEmoticonCodeList();
    note(codes.isEmpty() ? QString() : codes.first());
    const auto names = context.getEmoticonNameMap();
    note(names.isEmpty() ? QString() : names.first());
    const auto codeNames = context.getCodeNameMap();
    note(codeNames.isEmpty() ? QString() : codeNames.first());
    const auto emoji = context.getEmojiCodeMap();
    note(emoji.isEmpty() ? QString() : QString::number(emoji.first()));
    return seen == INT_MAX ? -1 : seen;
}

} // namespace

class TestAppContextThreads : public QObject
{
    Q_OBJECT

private slots:
    void loaderWritesWhileTheGuiThreadReads();
    void updatesOfOneTableLoseNothing();
};

void TestAppContextThreads::loaderWritesWhileTheGuiThreadReads()
{
    AppContext context;
    std::atomic<bool> done { false };
    // The lambda holds both locals by reference, so the thread has to end before they go out of
    // scope.
    QThread *loader = QThread::create([&context, &done] {
        for (int round = 0; round < kRounds; ++round)
            writeRound(context, round);
        // Set after the last write, so a reader that finds it true has no further round to expect.
        done = true;
    });
    loader->start();

    // The GUI thread keeps reading while the loader writes; values never go
    // back to an older round once a newer one has been seen whole.
    int reads = 0;
    int latestSeen = -1;
    QString error;
    // The second condition forces one read even when the loader finishes before the loop begins.
    while (!done || reads == 0) {
        const int seen = readRound(context, &error);
        // Each member moves only forward, so the smallest round of a later read cannot lie below
        // that of an earlier one. The initial -1 lets reads pass while members are still empty.
        if (seen < latestSeen)
            error = QStringLiteral("round %1 read after round %2").arg(seen).arg(latestSeen);
        // Leaves the loop instead of asserting here, because a failed QVERIFY returns at once,
        // while the loader may still be using the locals.
        if (!error.isEmpty())
            break;
        latestSeen = seen;
        ++reads;
    }
    // A QThread must not be deleted while it runs, so the join comes first.
    QVERIFY(loader->wait(60000));
    delete loader;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(reads > 0);

    QTRY_COMPARE(readRound(context, &error), kRounds - 1);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // readRound looks only at the values of these two maps; here the keys are checked too, from
    // 2999 to "2999" and back.
    QCOMPARE(context.getCodeNameMap().value(kRounds - 1), QString::number(kRounds - 1));
    QCOMPARE(context.getEmojiCodeMap().value(QString::number(kRounds - 1)), kRounds - 1);
}

void TestAppContextThreads::updatesOfOneTableLoseNothing()
{
    // Two threads change different entries of the same tables at once; every
    // change survives, as a copy, change and replace could not promise.
    AppContext context;
    const int perThread = 2000;
    // The prefix keeps the threads' keys apart, "loader0" and "gui0", so no insert replaces
    // another and a size below 4000 means a lost change.
    const auto work = [&context](const QString &prefix) {
        for (int i = 0; i < perThread; ++i) {
            const QString key = prefix + QString::number(i);
            context.updateEmoticonList(
                [&](QMap<QString, QList<GIFEMOTICON>> &table) { table.insert(key, {}); });
            context.updateEmoticonGroupMap(
                [&](QMap<QString, QStringList> &table) { table[key].append(key); });
            // A list does not merge equal entries, so its size would show a doubled append as well
            // as a lost one.
            context.updateCloudPathList([&](QList<QString> &paths) { paths.append(key); });
        }
    };
    QThread *loader = QThread::create([&work] { work(QStringLiteral("loader")); });
    loader->start();
    work(QStringLiteral("gui"));
    QVERIFY(loader->wait(60000));
    delete loader;
    QCOMPARE(context.getEmoticonList().size(), 2 * perThread);
    QCOMPARE(context.getEmoticonGroupMap().size(), 2 * perThread);
    QCOMPARE(context.getCloudPathList().size(), 2 * perThread);
    // After 4000 appended paths, the setter has to replace the list and not add to it.
    context.setCloudPathList({ QStringLiteral("a.png") });
    QCOMPARE(context.getCloudPathList(), QList<QString> { QStringLiteral("a.png") });
}

TOVANE_TEST_MAIN(TestAppContextThreads, QCoreApplication)
#include "tst_appcontext_threads.moc"
