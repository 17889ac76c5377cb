// The demo's votes through tovane-devservice and its replies file, as a user
// meets them: the text vote opens in the detail window, voting turns its
// options into results with their counts, a bar opens its voters over the
// dimmed window, the picture vote shows its tiles with the store's pictures,
// and the vote centre lists the joined votes. Each step's window is saved
// beside the gallery's pictures (gallery/votes/demo-*.png) for looking at.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "devserviceprocess.h"
#include "httptestkit.h"
#include "options/voteitemlistwidget.h"
#include "options/votemsgitemwidget.h"
#include "options/votepicitemwidget.h"
#include "records/account/loginuserinfo.h"
#include "relay/votemanager.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"
#include "votecardkit.h"
#include "voters/voteoptiondetail.h"
#include "votetestkit.h"
#include "windows/votedetailwidget.h"
#include "windows/votelistwidget.h"
#include "windows/votewidget.h"

#include <QDir>
#include <QFile>
#include <QStackedWidget>

using namespace VoteCardKit;

namespace {

// Draws the widget itself rather than the screen, so other windows over it do not matter. The
// result of saving is not checked: the pictures are for viewing and do not decide the test.
void look(QWidget *window, const QString &name)
{
    const QString folder = TestPaths::inBuildTree(GALLERY_FOLDER "/votes");
    QDir().mkpath(folder);
    window->grab().save(folder + QStringLiteral("/demo-") + name + QStringLiteral(".png"));
}

// Finds the first row whose title matches exactly, or null. It searches anew at each call, so
// after voting it finds the rows as they are then, even if the options were built again.
VoteMsgItemWidget *rowTitled(QWidget *owner, const QString &title)
{
    for (VoteMsgItemWidget *row : owner->findChildren<VoteMsgItemWidget *>()) {
        if (part<QLabel>(row, "label_2")->text() == title)
            return row;
    }
    return nullptr;
}

// Sends a press without a release, at a point 5 pixels inside the widget. sendEvent() delivers it
// directly, so the row has handled it when this returns.
void press(QWidget *widget)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The tests share one service and one detail window and run in the order declared here.
// pictureVote() uses the window that textVote() opened, so it cannot run alone or first.
class TestVoteDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textVote();
    void pictureVote();
    void centre();

private:
    HttpTestKit::Environment m_environment;
    std::unique_ptr<VoteTestKit::Bed> m_bed;
    DevServiceProcess m_devService;
    LoginUserInfo m_account;
};

void TestVoteDemo::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(0);
    if (!m_environment.context()->getLoginUserInfo())
        m_environment.context()->setLoginUserInfo(&m_account);
    m_environment.context()->getLoginUserInfo()->userId = QStringLiteral("10001");
    m_bed.reset(new VoteTestKit::Bed(m_environment.context()));
    m_bed->setMyUserId(QStringLiteral("10001"));
    CommonFun::setConnected(true);
    const QString folder = TestSupport::makeCaseDir(QStringLiteral("devservice"));
    // The service works on a copy of the sample store. QFile::copy() does not overwrite, so a file
    // already present in the case folder would fail the check below.
    QVERIFY(QDir().mkpath(folder + "/store"));
    const QDir sample(TestPaths::inBuildTree(SAMPLE_STORE));
    for (const QString &name : sample.entryList(QDir::Files))
        QVERIFY(QFile::copy(sample.filePath(name), folder + "/store/" + name));
    QVERIFY2(m_devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                                TestPaths::inBuildTree(SAMPLE_REPLIES), folder, &error,
                                folder + "/store"),
             qPrintable(error));
}

void TestVoteDemo::cleanupTestCase()
{
    // The windows go before the service and the bed they talk to.
    delete VoteDetailWidget::existing();
    delete VoteWidget::existing();
    m_devService.stop(&m_environment.service());
    m_bed.reset();
    if (m_environment.context()->getLoginUserInfo() == &m_account)
        m_environment.context()->setLoginUserInfo(nullptr);
}

void TestVoteDemo::textVote()
{
    VoteManager::instance()->getVoteInfo(QStringLiteral("v1"), QStringLiteral("团队午餐吃什么？"));
    // The window is made only when the vote's data has arrived, so existing() can be null for the
    // first tries and is tested first.
    QTRY_VERIFY_WITH_TIMEOUT(
        VoteDetailWidget::existing() && VoteDetailWidget::existing()->isVisible(), 30000);
    VoteDetailWidget *window = VoteDetailWidget::existing();
    VoteInfoWidget *card = window->voteCard();
    QCOMPARE(text(card, "titleLabel"), QStringLiteral("团队午餐吃什么？"));
    look(window, QStringLiteral("text-vote"));

    VoteMsgItemWidget *noodles = rowTitled(card, QStringLiteral("面条"));
    QVERIFY(noodles);
    press(part(noodles, "widget"));
    auto *button = part<QPushButton>(card, "voteBtn");
    QVERIFY(button->isEnabled());
    button->click();
    // The vote shows its results to everybody: before the vote too.
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), VoteInfoWidget::tr("alreadyVoted"), 30000);
    // The counts include the vote just cast: 40 of 43 is 93.02 percent and 3 of 43 is 6.98,
    // rounded to 93 and 7. The two counts add up to the 43 participants checked below.
    QCOMPARE(part<QLabel>(rowTitled(card, QStringLiteral("米饭")), "label")->text(),
             QStringLiteral("40/43(93%)"));
    QCOMPARE(part<QLabel>(rowTitled(card, QStringLiteral("面条")), "label")->text(),
             QStringLiteral("3/43(7%)"));
    QCOMPARE(text(card, "participaterDataLabel"), QStringLiteral("43"));
    QCOMPARE(button->text(), VoteInfoWidget::tr("alreadyVoted"));
    look(window, QStringLiteral("text-vote-results"));

    // The rice bar opens its 40 voters over the dimmed window.
    VoteMsgItemWidget *rice = rowTitled(card, QStringLiteral("米饭"));
    release(part(rice, "widget"), Qt::LeftButton);
    // The list of voters may not exist until the bar has been clicked, hence the null test before
    // isVisible().
    QTRY_VERIFY_WITH_TIMEOUT(rice->optionDetail() && rice->optionDetail()->isVisible(), 30000);
    // The voters are waited for separately, as the list can be visible before they are filled in.
    // Their number must match the 40 on the bar.
    QTRY_COMPARE(rice->optionDetail()->voterList().size(), 40);
    QVERIFY(part(window, "voteDetailMask")->isVisible());
    look(window, QStringLiteral("voters-over-detail"));
    // Closed so that it does not stay over the window for the next test.
    rice->optionDetail()->slot_close();
}

void TestVoteDemo::pictureVote()
{
    VoteManager::instance()->getVoteInfo(QStringLiteral("v2"),
                                         QStringLiteral("新办公室的装修风格"));
    // The same window is used again and is already visible, so the test waits for its vote id to
    // change instead.
    QTRY_VERIFY_WITH_TIMEOUT(VoteDetailWidget::existing()->currentVoteId() == QStringLiteral("v2"),
                             30000);
    VoteInfoWidget *card = VoteDetailWidget::existing()->voteCard();
    QList<VotePicItemWidget *> tiles;
    // The search sits inside the macro so that it is repeated at each try; tiles then holds the
    // result of the last one.
    QTRY_COMPARE((tiles = card->findChildren<VotePicItemWidget *>()).size(), 4);
    for (VotePicItemWidget *tile : tiles)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tile->pictureFile()), 30000);
    // The picture files being on disk does not mean that they are drawn yet, so the tiles get a
    // moment before the window is saved.
    QTest::qWait(100);
    look(VoteDetailWidget::existing(), QStringLiteral("picture-vote"));
}

void TestVoteDemo::centre()
{
    VoteManager::instance()->showVoteCentre();
    // Read straight after the call without waiting, so showVoteCentre() has to make the window
    // before it returns; only the list comes later.
    VoteWidget *centre = VoteWidget::existing();
    QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 30000);
    QCOMPARE(centre->voteList()->cards().size(), 3);
    look(centre, QStringLiteral("centre"));
}

TOVANE_TEST_MAIN(TestVoteDemo, QApplication)
#include "tst_vote_demo.moc"
