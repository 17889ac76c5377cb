/*
 * Starts the emoticon loader on its own thread and checks what it publishes in the application
 * context: built-in sets, user-defined groups, the cloud list and the promotion list. Where a test
 * needs input, it writes XML, INI and picture files below the user folder first. It then creates a
 * loader, attaches weak pointers, starts one load and waits until loader and thread are destroyed
 * before it reads the results. Pointers and spies have to be in place before the load starts,
 * because the loader deletes itself when it is done.
 */
#include "constants/builtinemoticontables.h"
#include "core/appcontext.h"
#include "custom/cemoticonmanager.h"
#include "custom/loademotionthread.h"
#include "emoticontestkit.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <json/value.h>

using EmoticonTestKit::writeFile;
using EmoticonTestKit::writePicture;

namespace {

// A macro, since its return has to leave the calling function, which must therefore return bool.
// qWait keeps this thread's events running while it polls. The expression is evaluated again on
// each pass and once after the loop, so it must have no side effects.
#define WAIT_OR_FALSE(expr)                                              \
    do {                                                                                   \
        QElapsedTimer waited;                                                              \
        waited.start();                                                                    \
        while (!(expr) && waited.elapsed() < 10000)                                        \
            QTest::qWait(5);                                                               \
        if (!(expr))                                                                       \
            return false;                                                                  \
    } while (false)

// Waits until the loader and its thread are both gone.
bool waitGone(QPointer<LoadEmotionThread> loader, QPointer<QThread> thread)
{
    // The by-value copies still follow the objects, as a QPointer turns null when its object is
    // destroyed. Once both are null the loader can publish nothing more, so the caller reads final
    // results.
    WAIT_OR_FALSE(loader.isNull() && thread.isNull());
    return true;
}


// Each pair gives the image name and the preview name of one entry; shortcut and explain stay
// empty. Text goes in unescaped, so a name containing & or < would make the XML malformed.
QByteArray groupFile(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<emoticons>\n";
    for (const auto &entry : entries)
        body += "<emoticon><image>" + entry.first + "</image><showimage>" + entry.second
            + "</showimage><shortcut/><explain/></emoticon>\n";
    return body + "</emoticons>\n";
}

// Each inner list must hold at least three values, in the order image name, time, request id,
// because at() does not accept an index past the end. The root element is emotions here, but
// emoticons in groupFile.
QByteArray listFile(const QList<QList<QByteArray>> &entries)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<emotions>\n";
    for (const auto &entry : entries)
        body += "<emoticon><imagename>" + entry.at(0) + "</imagename><imagetime>" + entry.at(1)
            + "</imagetime><requestId>" + entry.at(2) + "</requestId></emoticon>\n";
    return body + "</emotions>\n";
}

// Reads the shortcut of a set's first row straight from the built-in table, which gives
// builtinSets an expected value that does not come from the loader. A table without rows yields a
// null string.
QString firstShortcut(const char *key)
{
    Json::Value root;
    JsonAccess::parseObject(BuiltinEmoticonTables::setJson(QObject::tr(key)), &root);
    JsonReader reader(root);
    const Json::Value &rows = reader.readArray("emoticons");
    return rows.empty() ? QString() : JsonReader(rows[0]).readText("shortcut");
}

} // namespace

// Qt Test calls init before each test function, so no test sees groups or lists that an earlier
// one left in the context.
class TestEmoticonLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void builtinSets();
    void defineGroups();
    void unknownGroupLoadsTheDefaultOnly();
    void hostileGroupFile();
    void cloudList();
    void promotionSlotSkipsTimes();
    void unreadableCloudList();
    void loaderAndManagerLoseNoChange();

private:
    // Held as a member so that the context and the user folder outlast the loader thread a test
    // starts.
    std::unique_ptr<EmoticonTestKit::Environment> m_env;
};

void TestEmoticonLoader::init()
{
    // Without this reset the new environment would be built while the old one still exists, and
    // the old one's teardown would run after the new one's setup.
    m_env.reset();
    m_env = std::make_unique<EmoticonTestKit::Environment>();
}

void TestEmoticonLoader::builtinSets()
{
    auto *loader = new LoadEmotionThread(QStringLiteral("u1001"));
    QPointer<LoadEmotionThread> watch(loader);
    // Taken before the load starts, since the loader may vanish at any moment afterwards. The
    // check below shows that the constructor has already moved the loader to another thread.
    QPointer<QThread> thread(loader->thread());
    QVERIFY(thread != QThread::currentThread());
    loader->loadSysEmo();
    QVERIFY(waitGone(watch, thread));

    const auto table = m_env->context()->getEmoticonList();
    const QStringList published { "lumexemotion", "smalllionemotion", "dragonballemotion",
                                  "mavroemotion", "pelemojiemotion", "emoji" };
    // Six keys in total, together with the loop finding each of the six names filled, means that
    // no other set was published.
    QCOMPARE(QStringList(table.keys()).size(), 6);
    const QMap<QString, QString> codes = m_env->context()->getEmoticonCodeList();
    const QMap<QString, QString> texts = m_env->context()->getEmoticonNameMap();
    for (const QString &key : published) {
        QVERIFY2(!table.value(key).isEmpty(), qPrintable(key));
        const QString shortcut = firstShortcut(key.toLatin1().constData());
        QVERIFY2(codes.contains(shortcut) && texts.contains(shortcut), qPrintable(key));
        // The code list maps a shortcut to an image path, so the first shortcut has to lead to the
        // picture of the set's first record.
        QCOMPARE(codes.value(shortcut), table.value(key).first().imagePath);
    }
    QVERIFY(!table.contains(QStringLiteral("classicemotion")));
    QVERIFY(!table.contains(QStringLiteral("lionarriveemotion")));
    const GIFEMOTICON first = table.value(QStringLiteral("lumexemotion")).first();
    // The expected path is resolved against the working directory. The added slash keeps a sibling
    // folder whose name merely begins with Emotion from matching.
    QVERIFY(first.imagePath.startsWith(QDir(QStringLiteral("Resources/Emotion")).absolutePath() + "/"));
    QVERIFY(first.requestId.isEmpty() && first.imageTime.isEmpty());
    QCOMPARE(table.value(QStringLiteral("emoji")).first().explain, QStringLiteral("emotion"));

    // The two maps are inverses of each other: the shortcut is the prefix /:ej followed by the
    // code point in lower-case hex, so 0x1F64F becomes /:ej1f64f.
    QCOMPARE(m_env->context()->getCodeNameMap().value(0x1F64F), QStringLiteral("/:ej1f64f"));
    QCOMPARE(m_env->context()->getEmojiCodeMap().value(QStringLiteral("/:ej1f64f")), 0x1F64F);
}

void TestEmoticonLoader::defineGroups()
{
    const QString user = m_env->userFolder();
    QVERIFY(writePicture(user + "/AAA.png", 1));
    QVERIFY(writePicture(user + "/prev.gif", 2)); // a PNG under a wrong suffix
    // Three entries that should give one record: the first is complete, the second repeats its
    // image and the third names a picture that is not on disk.
    QVERIFY(writeFile(user + "/UserDefine.xml",
                      groupFile({ { "AAA.png", "prev.gif" }, { "AAA.png", "" }, { "missing.png", "" } })));
    QVERIFY(writePicture(user + "/UserAdd1/BBB.png", 3));
    QVERIFY(writeFile(user + "/UserAdd1/UserDefine.xml", groupFile({ { "BBB.png", "" } })));
    {
        // The block destroys the QSettings object, which writes the file out, before the loader
        // reads which folder belongs to g.
        QSettings list(user + "/UserAddGroup.ini", QSettings::IniFormat);
        list.setValue("/GroupList/groupList", QStringList { "g" });
        list.setValue("/GroupFolder/g", "UserAdd1");
    }

    auto *loader = new LoadEmotionThread(QStringLiteral("u1001"));
    QPointer<LoadEmotionThread> watch(loader);
    QPointer<QThread> thread(loader->thread());
    // A spy records on the thread that emits, here the loader's, so its content is read only after
    // waitGone.
    QSignalSpy finished(loader, &LoadEmotionThread::signal_defineEmoLoadedFinish);
    loader->loadDefineEmo(QStringLiteral("g"));
    QVERIFY(waitGone(watch, thread));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("g"));

    const auto table = m_env->context()->getEmoticonList();
    const QList<GIFEMOTICON> defaults = table.value(QStringLiteral("default"));
    QCOMPARE(defaults.size(), 1);
    QCOMPARE(defaults.at(0).imagePath, user + "/AAA.png");
    // The loader renames the preview on disk to match its real PNG format, and the record carries
    // the new name.
    QCOMPARE(defaults.at(0).showImagePath, user + "/prev.png");
    QVERIFY(QFileInfo::exists(user + "/prev.png"));
    QVERIFY(!QFileInfo::exists(user + "/prev.gif"));
    // Unlike the record list, the group map keeps the names as the file lists them, so it holds
    // three names for one record.
    QCOMPARE(m_env->context()->getEmoticonGroupMap().value(QStringLiteral("default")),
             (QStringList { "AAA.png", "AAA.png", "missing.png" }));
    QCOMPARE(table.value(QStringLiteral("g")).size(), 1);
    QCOMPARE(table.value(QStringLiteral("g")).at(0).imagePath, user + "/UserAdd1/BBB.png");
    QCOMPARE(m_env->context()->getEmoticonGroupMap().value(QStringLiteral("g")), QStringList { "BBB.png" });
}

void TestEmoticonLoader::unknownGroupLoadsTheDefaultOnly()
{
    const QString user = m_env->userFolder();
    QVERIFY(writePicture(user + "/AAA.png", 1));
    QVERIFY(writeFile(user + "/UserDefine.xml", groupFile({ { "AAA.png", "" } })));
    auto *loader = new LoadEmotionThread(QStringLiteral("u1001"));
    QPointer<LoadEmotionThread> watch(loader);
    QPointer<QThread> thread(loader->thread());
    QSignalSpy finished(loader, &LoadEmotionThread::signal_defineEmoLoadedFinish);
    // No group list names this group. The finish signal still comes and carries the requested
    // name, and the context gets no empty entry for it.
    loader->loadDefineEmo(QStringLiteral("nobody"));
    QVERIFY(waitGone(watch, thread));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("nobody"));
    QCOMPARE(m_env->context()->getEmoticonList().keys(), QStringList { "default" });
}

void TestEmoticonLoader::hostileGroupFile()
{
    // Pictures beside the user's folder that a crafted file tries to reach.
    const QString user = m_env->userFolder();
    // The picture really exists at that place, so its absence from the result can only come from
    // its name being refused.
    QVERIFY(writePicture(user + "/../x.png", 4));
    QVERIFY(writePicture(user + "/GOOD.png", 5));
    // The names step to the parent folder, give an absolute path and contain a backslash. The last
    // entry has a good image, but its preview steps out of the folder.
    QVERIFY(writeFile(user + "/UserDefine.xml",
                      groupFile({ { "../x.png", "" }, { QFileInfo(user + "/../x.png").absoluteFilePath().toUtf8(), "" },
                                  { "a\\b.png", "" }, { "GOOD.png", "../x.png" } })));
    auto *loader = new LoadEmotionThread(QStringLiteral("u1001"));
    QPointer<LoadEmotionThread> watch(loader);
    QPointer<QThread> thread(loader->thread());
    loader->loadDefineEmo(QString());
    QVERIFY(waitGone(watch, thread));
    const QList<GIFEMOTICON> defaults = m_env->context()->getEmoticonList().value("default");
    QCOMPARE(defaults.size(), 1);
    QCOMPARE(defaults.at(0).imagePath, user + "/GOOD.png");
    // A refused preview costs the record only its preview; the record itself stays.
    QVERIFY(defaults.at(0).showImagePath.isEmpty());
    // Refused names do not reach the group map either, whereas defineGroups shows that a plain
    // name without a picture does.
    QCOMPARE(m_env->context()->getEmoticonGroupMap().value("default"), QStringList { "GOOD.png" });
}

void TestEmoticonLoader::cloudList()
{
    const QString user = m_env->userFolder();
    // r2 occurs twice, so c.png with t3 replaces b.png with t1. The entries with an empty name and
    // with a parent step are dropped. The test writes no pictures, so a cloud record does not
    // depend on its image being there.
    QVERIFY(writeFile(user + "/cloud/UserDefine.xml",
                      listFile({ { "b.png", "t1", "r2" }, { "a.png", "t2", "r1" }, { "c.png", "t3", "r2" },
                                 { "", "t4", "r4" }, { "../up.png", "t5", "r5" } })));
    auto *loader = new LoadEmotionThread(QStringLiteral("u1001"));
    QPointer<LoadEmotionThread> watch(loader);
    QPointer<QThread> thread(loader->thread());
    QSignalSpy finished(loader, &LoadEmotionThread::signal_cloudEmoLoadedFinish);
    loader->loadCloudEmo();
    QVERIFY(waitGone(watch, thread));
    QCOMPARE(finished.size(), 1);
    const QMap<QString, GIFEMOTICON> cloud = m_env->context()->getCloudEmoticonList();
    QCOMPARE(cloud.keys(), (QStringList { "r1", "r2" }));
    QCOMPARE(cloud.value("r2").imagePath, user + "/cloud/c.png");
    QCOMPARE(cloud.value("r2").imageTime, QStringLiteral("t3"));
    // The path list follows the file's order and keeps both r2 pictures, while the map above is
    // sorted by request id and holds only the last.
    QCOMPARE(m_env->context()->getCloudPathList(),
             (QStringList { user + "/cloud/b.png", user + "/cloud/a.png", user + "/cloud/c.png" }));
    QVERIFY(m_env->context()->getPromotionEmoticonList().isEmpty());
}

void TestEmoticonLoader::promotionSlotSkipsTimes()
{
    const QString user = m_env->userFolder();
    QVERIFY(writeFile(user + "/promption/UserDefine.xml", listFile({ { "r1.png", "t1", "r1" } })));
    for (bool dedicated : { false, true }) {
        // Emptied for each pass, so that the second cannot succeed on the record the first one
        // left.
        m_env->context()->setPromotionEmoticonList({});
        auto *loader = new LoadEmotionThread(QStringLiteral("u1001"));
        QPointer<LoadEmotionThread> watch(loader);
        QPointer<QThread> thread(loader->thread());
        QSignalSpy finished(loader, &LoadEmotionThread::signal_PromEmoLoadedFinish);
        // The queued call by name runs the slot on the loader's thread and leaves imageTime empty,
        // while loadPromotionEmo keeps t1. A name that matched no slot would show up as waitGone
        // timing out.
        if (dedicated)
            QMetaObject::invokeMethod(loader, "slot_loadPromptionEmo", Qt::QueuedConnection);
        else
            loader->loadPromotionEmo();
        QVERIFY(waitGone(watch, thread));
        QCOMPARE(finished.size(), 1);
        const GIFEMOTICON record = m_env->context()->getPromotionEmoticonList().value("r1");
        QCOMPARE(record.imagePath, user + "/promption/r1.png");
        QCOMPARE(record.imageTime, dedicated ? QString() : QStringLiteral("t1"));
    }
    QVERIFY(m_env->context()->getCloudEmoticonList().isEmpty());
}

void TestEmoticonLoader::unreadableCloudList()
{
    const QString user = m_env->userFolder();
    GIFEMOTICON kept;
    kept.requestId = QStringLiteral("old");
    m_env->context()->setCloudEmoticonList({ { "old", kept } });
    m_env->context()->setCloudPathList({ "old.png" });
    // The empty array selects the case where a folder stands in the file's place; the other
    // content is XML that breaks off.
    for (const QByteArray &content : { QByteArray(), QByteArray("<emotions><emoticon>") }) {
        // Clears the folder named UserDefine.xml left by the first pass, which would otherwise
        // block writing a file of that name.
        QDir(user + "/cloud").removeRecursively();
        if (content.isEmpty())
            QVERIFY(QDir().mkpath(user + "/cloud/UserDefine.xml")); // a folder: cannot be read
        else
            QVERIFY(writeFile(user + "/cloud/UserDefine.xml", content));
        auto *loader = new LoadEmotionThread(QStringLiteral("u1001"));
        QPointer<LoadEmotionThread> watch(loader);
        QPointer<QThread> thread(loader->thread());
        QSignalSpy finished(loader, &LoadEmotionThread::signal_cloudEmoLoadedFinish);
        loader->loadCloudEmo();
        QVERIFY(waitGone(watch, thread));
        QCOMPARE(finished.size(), 1);
        // After a failed read the earlier lists stay as they were instead of being replaced by
        // empty ones, though the finish signal is still sent.
        QCOMPARE(m_env->context()->getCloudEmoticonList().keys(), QStringList { "old" });
        QCOMPARE(m_env->context()->getCloudPathList(), QStringList { "old.png" });
    }
}

void TestEmoticonLoader::loaderAndManagerLoseNoChange()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    QStringList created;
    // Loader and manager both change the same context maps. If one wrote back a copy taken before
    // the other's change, that change would be lost; this depends on timing, hence many rounds.
    for (int round = 0; round < 20; ++round) {
        auto *loader = new LoadEmotionThread(QStringLiteral("u1001"));
        QPointer<LoadEmotionThread> watch(loader);
        QPointer<QThread> thread(loader->thread());
        loader->loadSysEmo();
        // The manager changes its own groups while the loader publishes sets.
        while (!watch.isNull()) {
            // The list grows across all rounds, so the names never repeat: group0, group1 and so
            // on.
            const QString name = QStringLiteral("group%1").arg(created.size());
            manager->createGroup(name);
            created.append(name);
            QCoreApplication::processEvents();
        }
        QVERIFY(waitGone(watch, thread));
        const auto table = m_env->context()->getEmoticonList();
        // Covers the groups of earlier rounds too, so a later load that dropped an old group is
        // noticed.
        for (const QString &name : qAsConst(created))
            QVERIFY2(table.contains(name), qPrintable(name));
        QVERIFY(table.contains(QStringLiteral("emoji")));
        QVERIFY(table.contains(QStringLiteral("lumexemotion")));
        // Equal sizes show that the built-in sets do not enter the group map.
        QCOMPARE(m_env->context()->getEmoticonGroupMap().size(), created.size());
    }
}

TOVANE_TEST_MAIN(TestEmoticonLoader, QGuiApplication)
#include "tst_emoticon_loader.moc"
