/*
 * Tests the object through which the feed page calls into the program, from its list of signals
 * and slots to what a call does in the end. Most cases call a slot directly and look at the
 * dialog, the saved file or the requests the service recorded; the last one raises the view's
 * signals and follows them through to the dialog. A window host and a launcher that only record
 * stand in for the real ones, so no player or browser opens. init() installs both as the current
 * ones, and cleanup() takes them out again once the dialog and its transfers are gone.
 */
#include "cmenuex.h"
#include "controlstestkit.h"
#include "core/timeoutscale.h"
#include "dialogcloser.h"
#include "downloads/favoritetransfers.h"
#include "fakeservice.h"
#include "favoritelisttestkit.h"
#include "feed/favoritedynamicdialog.h"
#include "feed/favoritewidgettest.h"
#include "feed/messageobjectfavorite.h"
#include "feedtestkit.h"
#include "panel/favoritewindowhost.h"
#include "qcefview/qfavordynamiccefview.h"
#include "recordinglauncher.h"
#include "settings/usersettingdata.h"
#include "testenvironment.h"
#include "webpagewait.h"
#include "webtestmain.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

using namespace FeedTestKit;

namespace FeedPageDoubles {

// Writes each request as a short text into one list, so a test can compare the order of different
// kinds of request as well as their values. The window calls that no test here looks at do
// nothing.
class BridgeRecordingHost : public FavoriteWindowHost
{
public:
    bool isMaxWindow() const override { return false; }
    void maxMainWindow() override { }
    void minimizeMainWindow() override { }
    void closeMainWindow() override { }
    void openBrowserWindow(const QString &url) override { asked << "browser:" + url; }
    void showDynamicPanel(const QString &userId) override { asked << "panel:" + userId; }
    void showDynamicTopic(const QString &topicId) override { asked << "topic:" + topicId; }
    // Returns true, so the caller sees a playback that started. With id "v1" and one quarter turn
    // the entry reads "play:v1:<path>:1".
    bool playVideo(const QString &id, const QString &path, int quarterTurns) override
    {
        asked << QStringLiteral("play:%1:%2:%3").arg(id, path).arg(quarterTurns);
        return true;
    }
    void stopVideo() override { }
    QStringList asked;
};

} // namespace FeedPageDoubles

using namespace FeedPageDoubles;

namespace {

// The page's object as the page and the dialog rely on it: names, argument
// types and order.
const char *const kSignals[] = {
    "signal_showFriendDynamic(QString,QString)",
    "signal_showVcard(QString)",
    "signal_showChatDialog(QString)",
    "signal_praise(QString,QString,QString,QString)",
    "signal_sendComment(QString,QString,QString,QString,QString,QString,QString,QString)",
    "signal_deleteComment(QString,QString,QString,QString,QString,QString)",
    "signal_deleteDynamic(QString)",
    "signal_selectEmotion(QString)",
    "signal_getCommentContent(QString,QString,QString,QString)",
    "signal_publish(QString,bool,QString)",
    "signal_showNoticePage()",
    "signal_selectTopic(QString)",
    "signal_selectFriend(QString)",
    "signal_selectImage()",
    "signal_scrollToBottom(bool)",
    "signal_showImageMenu(QString)",
    "signal_showTextMenu(QString,QString)",
    "signal_showInputMenu(QString,QString,QString)",
    "signal_showInputContent(QString,QString,bool,QString,QString)",
    "signal_viewImage(QString)",
    "signal_inputTextChanged(QString)",
    "signal_showDynamicDetail(QString,QString)",
    "signal_showShareTopic(QString)",
};

// The comparison is by text and position, so these entries follow the order of declaration and the
// exact spelling in the class. They use the meta-object's normalised form, in which a const
// QString & argument appears as plain QString.
const char *const kSlots[] = {
    "slot_showFriendDynamic(QString,QString)",
    "slot_showVcard(QString)",
    "slot_showChatDialog(QString)",
    "slot_showNoticePage()",
    "slot_viewImage(QString)",
    "slot_inputOnPaste(QString)",
    "slot_showImageMenu(QString)",
    "slot_showTextMenu(QString,QString)",
    "slot_saveImage(QString)",
    "slot_showShareTopic(QString)",
    "slot_showShareService(QString)",
    "slot_hideMaskWidget(int)",
    "slot_showTreatMenu(QString)",
    "slot_getFocus()",
    "slot_refreashPage()",
    "slot_showVedio(QString,QString,QString)",
    "slot_downloadVedioPhoto(QString,QString)",
    "slot_showPersonInfo(QString)",
    "slot_hidePersonInfo(QString)",
    "slot_showVotePage()",
    "slot_showVoteMenu(QString,QString,QString,QString,QString)",
    "slot_showVoteDetail(QString,QString,QString)",
    "slot_showShareLink(QString)",
};

// Starts at methodOffset() and so leaves out what the class inherits, such as QObject's
// destroyed() and deleteLater(). A default argument would add an entry, since the meta-object
// lists the shorter call as a method of its own.
QStringList methodsOf(const QMetaObject &meta, QMetaMethod::MethodType type)
{
    QStringList names;
    for (int index = meta.methodOffset(); index < meta.methodCount(); ++index) {
        const QMetaMethod method = meta.method(index);
        if (method.methodType() == type)
            names << QString::fromLatin1(method.methodSignature());
    }
    return names;
}

// The arrays have no end marker, so count must not exceed their length.
QStringList listOf(const char *const *names, int count)
{
    QStringList list;
    for (int index = 0; index < count; ++index)
        list << QString::fromLatin1(names[index]);
    return list;
}

} // namespace

class TestFavoriteFeedBridge : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void metaObjects();
    void reEmittingSlotsAreSynchronous();
    void saveFromEncodedFileUrl();
    void videoSlotPlays();
    void videoPictureSlotFetches();
    void voteSlotAsksTheService();
    void shareLinks();
    void pageCallsReachTheDialog();

private:
    std::unique_ptr<FeedBed> m_bed;
    // The host and the launcher belong to the test object and live through all cases, unlike the
    // bed. Their records would carry over, which is why init() clears both lists.
    BridgeRecordingHost m_host;
    RecordingLauncher m_launcher;
    QString m_caseDir;
};

void TestFavoriteFeedBridge::init()
{
    m_bed = std::make_unique<FeedBed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    m_host.asked.clear();
    m_launcher.urls.clear();
    FavoriteWindowHost::setCurrent(&m_host);
    ShellLauncher::setCurrent(&m_launcher);
    m_caseDir = TestSupport::makeCaseDir(QStringLiteral("feed-bridge"));
}

void TestFavoriteFeedBridge::cleanup()
{
    // The dialog goes first, while the host, the launcher and the service it may use are still
    // there. Deleting is fine when no case made a dialog, as a null pointer is allowed. Transfers
    // must then run out before the bed is released.
    delete FavoriteDynamicDialog::existing();
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    FavoriteWindowHost::setCurrent(nullptr);
    ShellLauncher::setCurrent(nullptr);
    m_bed.reset();
    // The working folder belongs to the whole process, so a change made during one case would
    // otherwise reach the next.
    QDir::setCurrent(ControlsTestKit::programFolder());
}

void TestFavoriteFeedBridge::metaObjects()
{
    const QMetaObject &bridge = MessageObjectFavorite::staticMetaObject;
    // 23 is the length of each list and also the border used in the loop below. A new signal or
    // slot needs its list entry, its count and, for a signal, that border changed together.
    QCOMPARE(methodsOf(bridge, QMetaMethod::Signal), listOf(kSignals, 23));
    QCOMPARE(methodsOf(bridge, QMetaMethod::Slot), listOf(kSlots, 23));
    // Signals first, then the slots, all public.
    for (int index = bridge.methodOffset(); index < bridge.methodCount(); ++index) {
        QCOMPARE(bridge.method(index).access(), QMetaMethod::Public);
        // Counted from the offset, 0 to 22 must be signals and 23 to 45 slots. A method of another
        // kind among the first 23 fails here as well.
        QCOMPARE(bridge.method(index).methodType() == QMetaMethod::Signal,
                 index - bridge.methodOffset() < 23);
    }
    const QMetaObject &test = FavoriteWidgetTest::staticMetaObject;
    QCOMPARE(methodsOf(test, QMetaMethod::Signal), QStringList { "signal_test()" });
    QCOMPARE(methodsOf(test, QMetaMethod::Slot), QStringList { "slot_test()" });
    FavoriteWidgetTest object;
    QSignalSpy tested(&object, &FavoriteWidgetTest::signal_test);
    object.slot_test();
    object.slot_test();
    QCOMPARE(tested.size(), 2);
}

// The spies are read straight after each call with no event loop in between. A slot that queued
// its signal would still show a count of 0.
void TestFavoriteFeedBridge::reEmittingSlotsAreSynchronous()
{
    MessageObjectFavorite bridge;
    QSignalSpy friends(&bridge, &MessageObjectFavorite::signal_showFriendDynamic);
    QSignalSpy menus(&bridge, &MessageObjectFavorite::signal_showTextMenu);
    QSignalSpy topics(&bridge, &MessageObjectFavorite::signal_showShareTopic);
    QSignalSpy notices(&bridge, &MessageObjectFavorite::signal_showNoticePage);
    bridge.slot_showFriendDynamic(QStringLiteral("u1"), QStringLiteral("Ann"));
    QCOMPARE(friends.size(), 1);
    QCOMPARE(friends.first(), (QVariantList { QStringLiteral("u1"), QStringLiteral("Ann") }));
    bridge.slot_showTextMenu(QStringLiteral("text"), QStringLiteral("e1"));
    QCOMPARE(menus.size(), 1);
    bridge.slot_showShareTopic(QStringLiteral("t1"));
    QCOMPARE(topics.size(), 1);
    bridge.slot_showNoticePage();
    QCOMPARE(notices.size(), 1);
}

void TestFavoriteFeedBridge::saveFromEncodedFileUrl()
{
    // Among the user's feed pictures, where the page's pictures come from.
    const QString source
        = UserSettingData::instance()->strUserDir + QStringLiteral("/dynamic/my pic 图.png");
    // The name has a space and a character outside ASCII, so the address carries "%20" and
    // "%E5%9B%BE". Using it as a path without decoding would find no file.
    FeedTestKit::writePicture(source, 8, 6);
    const QString target = m_caseDir + QStringLiteral("/saved.png");
    // Set up before the call, because the slot returns only when the file dialog has been
    // answered. The checks after it therefore need no wait.
    DialogCloser closer([&](QFileDialog *dialog) { DialogCloser::choose(dialog, target); });
    const QString address = QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded);
    QVERIFY(address.contains(QLatin1String("%20")));
    MessageObjectFavorite bridge;
    bridge.slot_saveImage(address);
    QCOMPARE(closer.seen(), 1);
    // The size of 8 by 6 identifies the source picture, and reading it back shows that the saved
    // file is a whole image.
    QCOMPARE(QImage(target).size(), QSize(8, 6));
    // Saving a picture must not bring the feed dialog into being as a side effect.
    QVERIFY(!FavoriteDynamicDialog::existing());
}

void TestFavoriteFeedBridge::videoSlotPlays()
{
    const QString path = m_caseDir + QStringLiteral("/clip.mp4");
    // Any existing file will do here: the recording host never opens the path, so a picture under
    // a video's name is enough.
    FeedTestKit::writePicture(path);
    MessageObjectFavorite bridge;
    bridge.slot_showVedio(QStringLiteral("v1"), path, QStringLiteral("90"));
    QVERIFY(FavoriteDynamicDialog::existing());
    // The page gives the rotation as text in degrees and the host takes quarter turns, so "90"
    // arrives as 1.
    QCOMPARE(m_host.asked, QStringList { QStringLiteral("play:v1:%1:1").arg(path) });
}

void TestFavoriteFeedBridge::videoPictureSlotFetches()
{
    const QString folder = m_bed->base().userDir() + QStringLiteral("/VideoMsgRec");
    // The folder is removed first, so finding it right after the call shows that the slot made it.
    QDir(folder).removeRecursively();
    MessageObjectFavorite bridge;
    bridge.slot_downloadVedioPhoto(QStringLiteral("pid1"), QStringLiteral("../outside.jpg"));
    QVERIFY(QFileInfo(folder).isDir());
    QTRY_COMPARE(m_bed->downloadedObjects(), QStringList { QStringLiteral("pid1") });
    // The file check below means something only when the transfer is over; before that, a file
    // outside the folder might simply not have been written yet.
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    // The page's name stays inside the folder.
    QVERIFY(!QFileInfo::exists(m_bed->base().userDir() + QStringLiteral("/outside.jpg")));
}

void TestFavoriteFeedBridge::voteSlotAsksTheService()
{
    MessageObjectFavorite bridge;
    bridge.slot_showVoteDetail(QStringLiteral("vote7"), QStringLiteral("Lunch"),
                               QStringLiteral("ignored"));
    // Looks through everything the service has recorded so far for a path with "Vote" in any case
    // and a body holding the vote's id. QTRY_VERIFY calls it again and again while events run, so
    // the request may arrive late.
    const auto voteInfoAsked = [this] {
        for (const FakeRequest &request : m_bed->base().service().requests())
            if (request.path.contains(QLatin1String("Vote"), Qt::CaseInsensitive)
                && request.body.contains("vote7"))
                return true;
        return false;
    };
    QTRY_VERIFY(voteInfoAsked());
}

void TestFavoriteFeedBridge::shareLinks()
{
    MessageObjectFavorite bridge;
    // An empty link still creates the dialog but launches nothing. The file address is turned away
    // too, while the http and https ones pass unchanged and in order.
    bridge.slot_showShareLink(QString());
    QVERIFY(FavoriteDynamicDialog::existing());
    QVERIFY(m_launcher.urls.isEmpty());
    bridge.slot_showShareLink(QStringLiteral("file:///etc/passwd"));
    QVERIFY(m_launcher.urls.isEmpty());
    bridge.slot_showShareLink(QStringLiteral("https://a.test/x"));
    bridge.slot_showShareService(QStringLiteral("http://s.test/"));
    QCOMPARE(m_launcher.urls,
             (QList<QUrl> { QUrl(QStringLiteral("https://a.test/x")),
                            QUrl(QStringLiteral("http://s.test/")) }));
}

// The view raises the page's calls as its signals; each reaches the bridge's
// slot of the same meaning and so the dialog.
void TestFavoriteFeedBridge::pageCallsReachTheDialog()
{
    // instance() creates the dialog with its view. Emitting the view's signals by hand then takes
    // the place of calls made by a loaded page, so only the wiring behind the view is tested.
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    auto *view = dialog->findChild<QFavorDynamicCefView *>();
    QVERIFY(view);
    emit view->signal_showImageMenu(QStringLiteral("file:///p.png"));
    QCOMPARE(dialog->picturePath(), QStringLiteral("file:///p.png"));
    // Each menu is hidden again before the next call, so that none stays open while the following
    // signals are raised.
    dialog->pictureMenu()->hide();
    emit view->signal_showTextMenu(QStringLiteral("words"), QStringLiteral("e1"));
    QCOMPARE(dialog->selectedText(), QStringLiteral("words"));
    dialog->textMenu()->hide();
    emit view->signal_showShareTopic(QStringLiteral("t9"));
    m_bed->base().setConnected(true);
    emit view->signal_showFriendDynamic(QStringLiteral("u9"), QStringLiteral("Ann"));
    const QString path = m_caseDir + QStringLiteral("/clip.mp4");
    FeedTestKit::writePicture(path);
    emit view->signal_showVedio(QStringLiteral("v2"), path, QStringLiteral("180"));
    // One list holds all three requests, so their order is checked too. The friend's name is not
    // passed on to the host, and "180" degrees arrives as 2 quarter turns.
    QCOMPARE(m_host.asked,
             (QStringList { "topic:t9", "panel:u9", QStringLiteral("play:v2:%1:2").arg(path) }));
    emit view->signal_showShareLink(QStringLiteral("https://l.test/"));
    emit view->signal_showShareService(QStringLiteral("https://s.test/"));
    QCOMPARE(m_launcher.urls.size(), 2);
}

TOVANE_WEB_TEST_MAIN(TestFavoriteFeedBridge)
#include "tst_favorite_feed_bridge.moc"
