// The vote card: what it shows of a vote, folding and filling its option
// grid, choosing and voting at the service stand-in, deleting, exporting the
// results, the launcher's profile, forwarding and sharing, and the skin.
#include "card/deletestatuswidget.h"
#include "cfeaturecontrol.h"
#include "cmenuex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/mainsignalsender.h"
#include "dialogcloser.h"
#include "filesizelimit.h"
#include "httptestkit.h"
#include "modalanswerer.h"
#include "modalwatcher.h"
#include "options/voteitemlistwidget.h"
#include "options/votemsgitemwidget.h"
#include "records/account/loginuserinfo.h"
#include "records/feed/dynamicvotecard.h"
#include "shared/voteskin.h"
#include "testmain.h"
#include "tray/mainwindowaccess.h"
#include "tray/systemtraymanager.h"
#include "votecardkit.h"
#include "votetestkit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace VoteCardKit;

namespace {

// Stands in for the main window: keeps the cards it was asked to share.
class RecordingMainWindow : public MainWindowAccess
{
public:
    void openChatWindow(const QString &, bool, bool) override { }
    bool isLoginFinished() const override { return true; }
    void shareVoteToCircle(const DynamicVoteCard &card) override { shared.append(card); }
    // The cards in call order. shareMenu() empties the list before each entry it tries, so the
    // size tells whether that one entry shared.
    QList<DynamicVoteCard> shared;
};

// Answers a QImage because images can be compared pixel by pixel with ==, which QPixmap does not
// offer.
QImage pictureOf(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage();
}

// Scales the file to the label's full size without regard to its proportions, with smooth
// filtering. The comparison is exact, so a card that scaled in another way or to another size
// would fail it.
QImage expectedPicture(const QString &path, const QSize &size)
{
    return QPixmap(path).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage();
}

// Searches the whole tree below the card. A row that was handed to deleteLater() is still found
// until the event loop has deleted it, which is why gridFilledOnce() waits for the count to drop.
QList<VoteMsgItemWidget *> rows(const VoteInfoWidget *card)
{
    return card->findChildren<VoteMsgItemWidget *>();
}

} // namespace

// Exports a vote's results over the file named first while files may grow no
// further than 8 bytes, as on a disk that fills during the write. Prints the
// file's content afterwards as "left=<hex>".
TOVANE_CHILD_CASE(exportOnAFullDisk)
{
    // A separate exit code marks each step that can fail: 10 the environment, 11 the size limit,
    // 12 the file dialog, 13 reading the file back. With 0 the "left=" line has been printed.
    const QString target = args.value(0);
    HttpTestKit::Environment environment;
    QString error;
    if (!environment.start(&error))
        return 10;
    LoginUserInfo account;
    account.userId = kMe;
    environment.context()->setLoginUserInfo(&account);
    VoteTestKit::Bed bed(environment.context());
    bed.setMyUserId(kMe);
    VoteInfoWidget card;
    card.setVoteInfo(lunch(QStringLiteral("v1"), kMe));
    // The closer and the timer below must be in place before the export starts, because the slot
    // does not return until its dialogs have been answered.
    DialogCloser closer([&](QFileDialog *dialog) { DialogCloser::choose(dialog, target); });
    // Qt's dialog asks before replacing the file: the user says yes.
    QTimer overwrite;
    // The question opens while the file dialog is still up, at a moment the test cannot know. The
    // timer therefore looks every 20 ms at the active modal widget; as long as that is the file
    // dialog, the cast gives null and nothing is clicked.
    overwrite.setInterval(20);
    QObject::connect(&overwrite, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    overwrite.start();
    {
        // The block keeps the limit object alive for the export alone. Without a limit in force
        // the export would succeed and replace the file, so the case gives up with 11 instead of
        // testing something else.
        const FileSizeLimit limit(8);
        if (!limit.isSet())
            return 11;
        card.slot_exportBtnClicked();
    }
    // Had the dialog not opened, or not closed as it should, the earlier file would be untouched
    // too and the parent test would take that for a pass.
    if (closer.seen() != 1 || !closer.stuck().isEmpty())
        return 12;
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return 13;
    // Hex keeps the content on one line: the earlier text ends in a newline, which would break up
    // the key=value line that the parent parses.
    QTextStream(stdout) << "left=" << file.readAll().toHex() << '\n';
    return 0;
}

// Drives a real VoteInfoWidget against the fake service. One environment serves all cases, while
// init() makes a new bed for each and card() a new widget for each vote. The cases call the card's
// slots or emit its grid's signal, then look at its child widgets, its signals, the service's
// request log and the events on the bus.
class TestVoteCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void shows_data();
    void shows();
    void folding();
    void gridFilledOnce();
    void choosing_data();
    void choosing();
    void votes();
    void voteOnDeletedVote();
    void voteFails_data();
    void voteFails();
    void deletes_data();
    void deletes();
    void exportsResults_data();
    void exportsResults();
    void exportOnAFullDiskKeepsTheEarlierFile();
    void deletedWhileAsking_data();
    void deletedWhileAsking();
    void launcherProfile_data();
    void launcherProfile();
    void shareMenu_data();
    void shareMenu();
    void transmit();
    void skinChange();

private:
    // The service files its replies and its request log under host and path, so the tests cut both
    // out of the endpoint's URL. The deletion requests are looked up under this same host.
    QString centerHost() const { return QUrl(getUrlCenterVoteSendVoteResult()).host(); }
    QString path(const QString &url) const { return QUrl(url).path(); }
    // The pointer is only borrowed from m_card and is good until the next call, which deletes the
    // earlier card. votes() calls this once in each round, so nothing from the first round's card
    // may be used in the second.
    VoteInfoWidget *card(const VoteInfoData &vote)
    {
        m_card.reset(new VoteInfoWidget);
        m_card->setVoteInfo(vote);
        return m_card.get();
    }

    // Members are destroyed in reverse order, so the card would go before the bed and the bed
    // before the environment, the same order as in cleanup().
    HttpTestKit::Environment m_environment;
    std::unique_ptr<VoteTestKit::Bed> m_bed;
    std::unique_ptr<VoteInfoWidget> m_card;
    LoginUserInfo m_account;
};

void TestVoteCard::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    // An account that the context already has is kept and only its id is changed; m_account fills
    // in when there is none. Either way the user is kMe, and a vote launched by kMe counts as the
    // user's own.
    if (!m_environment.context()->getLoginUserInfo())
        m_environment.context()->setLoginUserInfo(&m_account);
    m_environment.context()->getLoginUserInfo()->userId = kMe;
}

void TestVoteCard::init()
{
    m_bed.reset(new VoteTestKit::Bed(m_environment.context()));
    m_bed->setMyUserId(kMe);
    // The service lives through all cases, so the replies and requests of the case before have to
    // go. Checks such as "exactly one request was sent" rely on an empty log.
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // The connection state is global, and the last row of launcherProfile() leaves it offline.
    CommonFun::setConnected(true);
}

void TestVoteCard::cleanup()
{
    // The card goes first, as it may still have a request open. Then the test waits until no
    // network reply is alive, so that none can finish during the next case, and only after that
    // drops the bed.
    m_card.reset();
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_bed.reset();
}

void TestVoteCard::cleanupTestCase()
{
    // Takes back only the test's own account, since the context would otherwise go on pointing at
    // a member of this object after its end.
    if (m_environment.context()->getLoginUserInfo() == &m_account)
        m_environment.context()->setLoginUserInfo(nullptr);
}

// Read together, the rows give the card's rules. The user's own vote shows the export and delete
// buttons, has the launcher button disabled and can be shared even with sharingMode off. Another
// user's vote loses the share button when it is over, deleted or not shareable.
void TestVoteCard::shows_data()
{
    QTest::addColumn<VoteInfoData>("vote");
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<bool>("launcherEnabled");
    QTest::addColumn<bool>("ownButtons");
    QTest::addColumn<QString>("statusPicture");
    QTest::addColumn<QString>("voteButton");
    QTest::addColumn<bool>("shareShown");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("privacy");

    const QString underway = QStringLiteral("Resources/images/vote/vote_status_underway.png");
    const QString over = QStringLiteral("Resources/images/vote/vote_status_over.png");
    const QString deleted = QStringLiteral("Resources/images/vote/vote_status_deleted.png");
    const QString single = VoteInfoWidget::tr("singleChoice");
    const QString publicVote = VoteInfoWidget::tr("votePublic");

    QTest::newRow("own vote") << lunch(QStringLiteral("v1"), kMe) << VoteInfoWidget::tr("me")
                              << false << true << underway << VoteInfoWidget::tr("vote") << true
                              << single << publicVote;
    // Without arguments lunch() gives the vote "v1" launched by Ann, whose user id is "other", as
    // the checks in shareMenu() confirm.
    VoteInfoData other = lunch();
    QTest::newRow("another's") << other << "Ann" << true << false << underway
                               << VoteInfoWidget::tr("vote") << true << single << publicVote;
    // This launcher id is shown under a translated name instead of the one in the vote.
    // launcherProfile_data() uses the same id, for which the card sends a different event.
    VoteInfoData official = lunch(QStringLiteral("v1"), QStringLiteral("ke6005626532"));
    QTest::newRow("the official account")
        << official << VoteInfoWidget::tr("lumexteam") << true << false << underway
        << VoteInfoWidget::tr("vote") << true << single << publicVote;
    VoteInfoData closed = lunch();
    // A voteStatus of 2 is a vote that is over, 3 a deleted one, and 1, as in choosing_data(), one
    // under way.
    closed.voteStatus = 2;
    QTest::newRow("over") << closed << "Ann" << true << false << over
                          << VoteInfoWidget::tr("alreadyOver") << false << single << publicVote;
    VoteInfoData gone = lunch();
    gone.voteStatus = 3;
    // The deleted status leaves the button's text as it was.
    QTest::newRow("deleted") << gone << "Ann" << true << false << deleted << QString() << false
                             << single << publicVote;
    VoteInfoData voted = lunch();
    // The user has already voted. Only the button's text differs from the row "another's"; the
    // picture and the share button stay those of an open vote.
    voted.userSubStatus = true;
    QTest::newRow("voted") << voted << "Ann" << true << false << underway
                           << VoteInfoWidget::tr("alreadyVoted") << true << single << publicVote;
    VoteInfoData multiple = lunch();
    // The number in the choice text is the voteType itself: 3 gives "forceVoteMax", "3" and
    // "forceVoteItem" joined together, while the plain lunch() shows the single choice text.
    multiple.voteType = 3;
    multiple.anonYmous = true;
    QTest::newRow("three choices, anonymous")
        << multiple << "Ann" << true << false << underway << VoteInfoWidget::tr("vote") << true
        << VoteInfoWidget::tr("forceVoteMax") + "3" + VoteInfoWidget::tr("forceVoteItem")
        << VoteInfoWidget::tr("voteAnoynmous");
    VoteInfoData notShared = lunch();
    notShared.sharingMode = false;
    QTest::newRow("not shareable") << notShared << "Ann" << true << false << underway
                                   << VoteInfoWidget::tr("vote") << false << single << publicVote;
    // The same setting as in the row before, but on the user's own vote: the share button stays.
    VoteInfoData ownNotShared = lunch(QStringLiteral("v1"), kMe);
    ownNotShared.sharingMode = false;
    QTest::newRow("own, not shareable")
        << ownNotShared << VoteInfoWidget::tr("me") << false << true << underway
        << VoteInfoWidget::tr("vote") << true << single << publicVote;
}

void TestVoteCard::shows()
{
    QFETCH(VoteInfoData, vote);
    QFETCH(QString, launcher);
    QFETCH(bool, launcherEnabled);
    QFETCH(bool, ownButtons);
    QFETCH(QString, statusPicture);
    QFETCH(QString, voteButton);
    QFETCH(bool, shareShown);
    QFETCH(QString, choice);
    QFETCH(QString, privacy);

    // The local variable hides the kit's shown() function, hence the qualified calls below.
    VoteInfoWidget *shown = card(vote);
    QCOMPARE(text(shown, "titleLabel"), QStringLiteral("Lunch"));
    // With plain text a title that contains markup is displayed as typed, not rendered.
    QCOMPARE(part<QLabel>(shown, "titleLabel")->textFormat(), Qt::PlainText);
    QCOMPARE(text(shown, "launchUserBtn"), launcher);
    QCOMPARE(part(shown, "launchUserBtn")->isEnabled(), launcherEnabled);
    QCOMPARE(VoteCardKit::shown(shown, "exportBtn"), ownButtons);
    QCOMPARE(VoteCardKit::shown(shown, "deleteBtn"), ownButtons);
    QCOMPARE(VoteCardKit::shown(shown, "shareBtn"), shareShown);
    auto *status = part<QLabel>(shown, "statusLabel");
    QCOMPARE(pictureOf(status), expectedPicture(statusPicture, status->size()));
    QCOMPARE(text(shown, "voteBtn"), voteButton);
    // Nothing has been chosen yet, so the button is disabled in every row, even for an open vote;
    // choosing() covers what enables it.
    QVERIFY(!part(shown, "voteBtn")->isEnabled());
    QCOMPARE(text(shown, "optionLabel"), choice);
    QCOMPARE(text(shown, "privacyLabel"), privacy);
    QCOMPARE(text(shown, "startTimeLabel"), QStringLiteral("2026-03-01 09:05:07"));
    QCOMPARE(text(shown, "endTimeDataLabel"), QStringLiteral("2026-03-09 18:00:00"));
    QCOMPARE(text(shown, "participaterDataLabel"), QStringLiteral("7"));
    QVERIFY(!shown->isExpanded());
    QVERIFY(!VoteCardKit::shown(shown, "contentWidget"));
}

void TestVoteCard::folding()
{
    VoteInfoWidget *folding = card(lunch());
    auto *title = part(folding, "titleWidget");
    auto *glyph = part<QLabel>(folding, "foldIconLabel");
    QCOMPARE(glyph->text(), QString(QChar(0xE71A)));
    // The spy is in place before the right click, so the count of 1 further down also proves that
    // this click did not announce any content.
    QSignalSpy shownContent(folding, &VoteInfoWidget::signal_showContent);

    release(title, Qt::RightButton);
    QVERIFY(!folding->isExpanded());
    release(title, Qt::LeftButton);
    QVERIFY(folding->isExpanded());
    QVERIFY(shown(folding, "contentWidget"));
    QCOMPARE(glyph->text(), QString(QChar(0xE718)));
    QCOMPARE(shownContent.count(), 1);
    QCOMPARE(shownContent[0][0].toString(), QStringLiteral("v1"));
    // Ignoring the right button has to hold in the open state as well; the check above only
    // covered the folded one.
    release(title, Qt::RightButton);
    QVERIFY(folding->isExpanded());
    release(title, Qt::LeftButton);
    QVERIFY(!folding->isExpanded());
    QVERIFY(!shown(folding, "contentWidget"));
    QCOMPARE(glyph->text(), QString(QChar(0xE71A)));

    // The detail window's card: no glyph, and clicks change nothing.
    folding->setFoldable(false);
    // The card was folded again just above, so code has to open it. After that the left click,
    // which would fold an ordinary card, must leave it open.
    folding->expand();
    QVERIFY(glyph->text().isEmpty());
    release(title, Qt::LeftButton);
    QVERIFY(folding->isExpanded());
    QVERIFY(glyph->text().isEmpty());
}

void TestVoteCard::gridFilledOnce()
{
    VoteInfoWidget *filled = card(lunch());
    // Giving the card a vote creates no rows; the grid is filled when the card is first opened.
    QVERIFY(rows(filled).isEmpty());
    filled->expand();
    const QList<VoteMsgItemWidget *> first = rows(filled);
    QCOMPARE(first.size(), 2);
    auto *title = part(filled, "titleWidget");
    // One click folds, the other unfolds. The comparison after them is between pointers, so the
    // very same row widgets must still be there, not just as many new ones.
    release(title, Qt::LeftButton);
    release(title, Qt::LeftButton);
    QCOMPARE(rows(filled), first);

    VoteInfoData next = lunch(QStringLiteral("v2"));
    next.options.append(VoteTestKit::option(QStringLiteral("o3"), QStringLiteral("Soup")));
    filled->setVoteInfo(next);
    // Old rows may take a turn of the event loop to disappear. Waiting for 0 first means that the
    // 3 rows counted after expand() all belong to "v2"; leftovers would make it up to 5.
    QTRY_COMPARE_WITH_TIMEOUT(rows(filled).size(), 0, 30000);
    filled->expand();
    QCOMPARE(rows(filled).size(), 3);
}

void TestVoteCard::choosing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("under way") << 1 << true;
    QTest::newRow("over") << 2 << false;
}

void TestVoteCard::choosing()
{
    QFETCH(int, status);
    QFETCH(bool, enabled);
    VoteInfoData vote = lunch();
    vote.voteStatus = status;
    VoteInfoWidget *choosing = card(vote);
    choosing->expand();
    auto *grid = part<VoteItemListWidget>(choosing, "optionListWidget");
    auto *button = part(choosing, "voteBtn");
    // Emits the grid's signal instead of clicking a row, so that only the card's answer to it is
    // tested. A chosen option enables the button while the vote is under way, and an empty choice
    // disables it again.
    emit grid->signal_optionSelected({ QStringLiteral("o1") });
    QCOMPARE(button->isEnabled(), enabled);
    emit grid->signal_optionSelected({});
    QVERIFY(!button->isEnabled());
}

void TestVoteCard::votes()
{
    const QString votePath = path(getUrlCenterVoteSendVoteResult());
    for (const bool anonymous : { false, true }) {
        // The service answers with the vote as it stands afterwards: 8 participants instead of 7,
        // and 7 votes instead of 6 for the first option. The checks on these numbers pass only if
        // the card displays the reply and not what it was given.
        VoteInfoData answer = lunch();
        answer.partakeNum = 8;
        answer.userSubStatus = true;
        answer.anonYmous = anonymous;
        answer.options[0].selectNum = 7;
        // 7 of 10 would be 70 percent. The expected text "7/10(64%)" therefore shows that the card
        // prints the percentage from the reply and does not work it out itself.
        answer.options[0].totalPercentage = QStringLiteral("64");
        m_environment.service().setReply(centerHost(), votePath,
                                         FakeReply::json(dataReply(answer)));
        VoteInfoData vote = lunch();
        vote.anonYmous = anonymous;
        VoteInfoWidget *voting = card(vote);
        voting->expand();
        emit part<VoteItemListWidget>(voting, "optionListWidget")
            ->signal_optionSelected({ QStringLiteral("o1") });
        auto *button = part<QPushButton>(voting, "voteBtn");
        QSignalSpy failed(voting, &VoteInfoWidget::signal_voteFailed);
        button->click();
        // Disabled at once, before the reply arrives, so that a second click cannot send the vote
        // again.
        QVERIFY(!button->isEnabled());
        // The new text is the sign that the reply has been handled; the checks after it need no
        // waiting of their own.
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), VoteInfoWidget::tr("alreadyVoted"), 30000);
        QVERIFY(!button->isEnabled());
        QCOMPARE(text(voting, "participaterDataLabel"), QStringLiteral("8"));
        // The results: counts on every row; voters only for a public vote.
        const QList<VoteMsgItemWidget *> shownRows = rows(voting);
        QCOMPARE(shownRows.size(), 2);
        QCOMPARE(part<QLabel>(shownRows[0], "label")->text(), QStringLiteral("7/10(64%)"));
        QCOMPARE(part(shownRows[0], "widget")->cursor().shape(),
                 anonymous ? Qt::ArrowCursor : Qt::PointingHandCursor);
        QCOMPARE(failed.count(), 0);
        // The card keeps the vote it was given.
        QCOMPARE(voting->voteInfo().partakeNum, 7);
        const auto sent = m_environment.service().requests(centerHost(), votePath);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].body.contains("voteId=v1"));
        QVERIFY(sent[0].body.contains("optionId=o1"));
        // init() clears the log only between cases, and the second round also expects to find
        // exactly one request.
        m_environment.service().clearLog();
    }
}

void TestVoteCard::voteOnDeletedVote()
{
    // Code 1 tells the card that the vote no longer exists. Another code, such as the 7 in
    // voteFails_data(), is an ordinary failure that leaves the card usable.
    m_environment.service().setReply(centerHost(), path(getUrlCenterVoteSendVoteResult()),
                                     FakeReply::json(R"({"code":1})"));
    VoteInfoWidget *voting = card(lunch());
    voting->expand();
    emit part<VoteItemListWidget>(voting, "optionListWidget")
        ->signal_optionSelected({ QStringLiteral("o2") });
    QSignalSpy failed(voting, &VoteInfoWidget::signal_voteFailed);
    part<QPushButton>(voting, "voteBtn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(voting->isDeleted(), 30000);
    QVERIFY(voting->findChild<DeleteStatusWidget *>());
    // The vote button is gone from the card and not merely hidden, so the lookup finds nothing.
    // The title is still there.
    QVERIFY(!part(voting, "voteBtn"));
    QCOMPARE(text(voting, "titleLabel"), QStringLiteral("Lunch"));
    // Here the stored vote does change, unlike after a successful vote, where voteInfo() keeps its
    // old numbers.
    QCOMPARE(voting->voteInfo().voteStatus, 3);
    QCOMPARE(failed.count(), 0);
    // A skin change or a new vote leaves the deleted card as it is.
    emit MainSignalSender::instance()->signal_skinChange(CommonFun::getCurrentSkin());
    voting->setVoteInfo(lunch(QStringLiteral("v9")));
    QCOMPARE(voting->voteInfo().voteId, QStringLiteral("v1"));
}

// The status column is what signal_voteFailed must carry: the HTTP status of the answer. A refusal
// inside a normal answer thus reports 200, and a request that is never answered reports 0.
void TestVoteCard::voteFails_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("status");
    QTest::newRow("degraded") << FakeReply().setStatus(999) << 999;
    QTest::newRow("500") << FakeReply().setStatus(500) << 500;
    QTest::newRow("480") << FakeReply().setStatus(480) << 480;
    QTest::newRow("refused") << FakeReply::json(R"({"code":7})") << 200;
    QTest::newRow("no answer") << FakeReply::stall() << 0;
}

void TestVoteCard::voteFails()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, status);
    m_environment.service().setReply(centerHost(), path(getUrlCenterVoteSendVoteResult()), reply);
    VoteInfoWidget *voting = card(lunch());
    voting->expand();
    emit part<VoteItemListWidget>(voting, "optionListWidget")
        ->signal_optionSelected({ QStringLiteral("o1") });
    QSignalSpy failed(voting, &VoteInfoWidget::signal_voteFailed);
    auto *button = part<QPushButton>(voting, "voteBtn");
    button->click();
    QVERIFY(!button->isEnabled());
    // The long limit is for the stalled row, where no answer comes and the request has to be given
    // up before the signal can be sent.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
    QCOMPARE(failed[0][0].toString(), QStringLiteral("v1"));
    QCOMPARE(failed[0][1].toInt(), status);
    // The choice made before still stands, so the button comes back with its old text and the user
    // can try again.
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), VoteInfoWidget::tr("vote"));
    QVERIFY(!voting->isDeleted());
    // Lets the event loop run a little longer, so that a second report of the same failure would
    // be noticed.
    QTest::qWait(50);
    QCOMPARE(failed.count(), 1);
}

void TestVoteCard::deletes_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("failedStatus");
    // A failedStatus of -1 only fills the column: this row returns early and the next one checks
    // the success signal, so neither compares it.
    QTest::newRow("cancelled") << false << FakeReply::json(R"({"code":0})") << 0 << -1;
    QTest::newRow("deleted") << true << FakeReply::json(R"({"code":0})") << 1 << -1;
    QTest::newRow("refused") << true << FakeReply::json(R"({"code":3})") << 0 << 200;
    QTest::newRow("degraded") << true << FakeReply().setStatus(999) << 0 << 999;
    QTest::newRow("500") << true << FakeReply().setStatus(500) << 0 << 500;
}

void TestVoteCard::deletes()
{
    QFETCH(bool, confirm);
    QFETCH(FakeReply, reply);
    QFETCH(int, deleted);
    QFETCH(int, failedStatus);
    const QString removePath = path(getUrlCenterVoteRemoveVote());
    m_environment.service().setReply(centerHost(), removePath, reply);
    VoteInfoWidget *own = card(lunch(QStringLiteral("v1"), kMe));
    QSignalSpy deletedSpy(own, &VoteInfoWidget::signal_deleteVote);
    QSignalSpy failedSpy(own, &VoteInfoWidget::signal_deleteVoteFailed);
    ModalAnswerer answerer;
    // The question blocks inside the slot called next, so the answer to it must be queued
    // beforehand.
    answerer.push(confirm ? &ModalAnswerer::confirm : &ModalAnswerer::cancel);
    own->slot_deleteBtnClicked();
    QCOMPARE(answerer.seen(), 1);
    QVERIFY(answerer.showed(VoteInfoWidget::tr("deleteVoteNotice")));
    if (!confirm) {
        // That nothing was sent cannot be waited for. The test gives a wrongly started request 50
        // ms to show up and then looks at the log.
        QTest::qWait(50);
        QVERIFY(m_environment.service().requests(centerHost(), removePath).isEmpty());
        return;
    }
    // Waiting for the sum lets either signal end the wait, so a wrong outcome fails right away and
    // not after 30 seconds. With a sum of 1, checking the one count settles the other.
    QTRY_COMPARE_WITH_TIMEOUT(deletedSpy.count() + failedSpy.count(), 1, 30000);
    QCOMPARE(deletedSpy.count(), deleted);
    if (deleted)
        QCOMPARE(deletedSpy[0][0].toString(), QStringLiteral("v1"));
    else
        QCOMPARE(failedSpy[0][1].toInt(), failedStatus);
    const auto sent = m_environment.service().requests(centerHost(), removePath);
    QCOMPARE(sent.size(), 1);
    // Compared as a whole, so the request may carry the vote's id and nothing else.
    QCOMPARE(sent[0].body, QByteArray("voteId=v1"));
    // The card itself stays as it was; its host removes it.
    QVERIFY(!own->isDeleted());
}

void TestVoteCard::exportsResults_data()
{
    QTest::addColumn<bool>("withOptions");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QByteArray>("content");
    // The title comes first, then a line for each option with its name, four spaces, its votes out
    // of the total and the percentage: 6 of 10 for Noodles gives "6/10(60%)". The cancelled row's
    // content is not compared, as no file may exist then.
    QTest::newRow("results") << true << true
                             << QByteArray("Lunch\nNoodles    6/10(60%)\nRice    4/10(40%)\n");
    QTest::newRow("no options") << false << true << QByteArray("Lunch\n");
    QTest::newRow("cancelled") << true << false << QByteArray();
}

void TestVoteCard::exportsResults()
{
    QFETCH(bool, withOptions);
    QFETCH(bool, chosen);
    QFETCH(QByteArray, content);
    VoteInfoData vote = lunch(QStringLiteral("v1"), kMe);
    if (!withOptions)
        vote.options.clear();
    VoteInfoWidget *own = card(vote);
    QTemporaryDir folder;
    // A name outside ASCII shows that the path survives the way from the dialog to the opened
    // file.
    const QString target = folder.filePath(QStringLiteral("结果.txt"));
    DialogCloser closer([&](QFileDialog *dialog) {
        if (chosen)
            DialogCloser::choose(dialog, target);
        else
            dialog->reject();
    });
    own->slot_exportBtnClicked();
    QCOMPARE(closer.seen(), 1);
    QFile file(target);
    // After a cancelled dialog not even an empty file may be left behind.
    QCOMPARE(file.exists(), chosen);
    if (chosen) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void TestVoteCard::exportOnAFullDiskKeepsTheEarlierFile()
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("results.txt"));
    // These 33 bytes exceed the 8 that the child may write, so an export that emptied the file and
    // wrote into it directly could not leave them intact. The new content is longer than 8 bytes
    // too, so the export is bound to hit the limit.
    const QByteArray earlier("an earlier export of the results\n");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(earlier), qint64(earlier.size()));
    file.close();
    // The name has to match the TOVANE_CHILD_CASE above, which receives the target as its first
    // argument.
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("exportOnAFullDisk"), { target });
    QVERIFY2(child.exitCode == 0, child.standardError.right(4000).constData());
    const QMap<QString, QString> values = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(QByteArray::fromHex(values.value(QStringLiteral("left")).toLatin1()), earlier);
    // Hidden files are listed as well, so a half-written temporary file left next to the target
    // would fail the case.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("results.txt") });
}

void TestVoteCard::deletedWhileAsking_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::newRow("export, file chosen") << true;
    QTest::newRow("delete, confirmed") << false;
}

// The list replaces its cards when a newer vote state arrives, also while a
// card's dialog is open: the answer then does nothing.
void TestVoteCard::deletedWhileAsking()
{
    QFETCH(bool, exporting);
    const QString removePath = path(getUrlCenterVoteRemoveVote());
    // The pointer dangles as soon as the deleter has done its work. After the slot returns, only
    // m_card and the deleter may be asked.
    VoteInfoWidget *own = card(lunch(QStringLiteral("v1"), kMe));
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("results.txt"));
    // Gives the answer that would normally take effect: a file dialog gets the target, and the
    // question is confirmed. With a cancelled dialog the checks at the end would prove nothing.
    const auto answer = [&](QWidget *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog))
            DialogCloser::choose(files, target);
        else
            ModalAnswerer::confirm(dialog);
    };
    // The card is deleted while its own slot is still on the stack, waiting for the dialog. When
    // the dialog returns, the slot must notice this and leave without touching a member.
    ModalOwnerDeleter deleter([this] { m_card.reset(); },
                              exporting ? ModalWatcher::FileDialogs : ModalWatcher::AnyModal,
                              answer);
    if (exporting)
        own->slot_exportBtnClicked();
    else
        own->slot_deleteBtnClicked();
    QCOMPARE(deleter.seen(), 1);
    QVERIFY(!m_card);
    // Leaves time for anything started by mistake. Then both effects are ruled out in both rows:
    // no file written and no deletion requested.
    QTest::qWait(50);
    QVERIFY(!QFile::exists(target));
    QVERIFY(m_environment.service().requests(centerHost(), removePath).isEmpty());
}

void TestVoteCard::launcherProfile_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("code");
    // The code is the event that must reach PeerPanel; 0 stands for a row where none may.
    QTest::newRow("official account") << true << "ke6005626532" << 4681;
    QTest::newRow("another user") << true << "u42" << 4278;
    QTest::newRow("offline") << false << "u42" << 0;
}

void TestVoteCard::launcherProfile()
{
    QFETCH(bool, online);
    QFETCH(QString, userId);
    QFETCH(int, code);
    m_bed->startBus();
    CommonFun::setConnected(online);
    VoteInfoWidget *others = card(lunch(QStringLiteral("v1"), userId));
    // Watches for message boxes: the offline row expects exactly one, the online rows none.
    ModalAnswerer answerer;
    others->slot_launchUserBtnClicked();
    if (code)
        QTRY_VERIFY_WITH_TIMEOUT(m_bed->eventCodesFor(QStringLiteral("PeerPanel")).contains(code),
                                 30000);
    // Delivers events that are still queued, so that a duplicate is included in the count below.
    QCoreApplication::sendPostedEvents();
    const QList<int> received = m_bed->eventCodesFor(QStringLiteral("PeerPanel"));
    if (!code) {
        QCOMPARE(answerer.seen(), 1);
        QVERIFY(answerer.showed(VoteInfoWidget::tr("cannotSearchForOtherInfoForSelfOffLine")));
        QVERIFY(!received.contains(4278) && !received.contains(4681));
        return;
    }
    QCOMPARE(answerer.seen(), 0);
    QCOMPARE(received.count(code), 1);
    if (code == 4278) {
        // The event's first argument must hold the id of the vote's launcher, "u42" here, so the
        // profile asked for is that of the user who was clicked.
        const auto shownCard = m_bed->received(QStringLiteral("PeerPanel"), 4278);
        QCOMPARE(shownCard[0].value("args").toArray()[0].toObject().value("value").toString(),
                 userId);
    }
}

void TestVoteCard::shareMenu_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("shares");
    const QString transmit = VoteInfoWidget::tr("transmit");
    // The shares column is the menu index of the entry that really shares. Index 0 is always the
    // forwarding entry, so 0 means that none does. With both switches on it is 2: entry 1 is in
    // the menu but its click shares nothing.
    QTest::newRow("circle") << QStringList { "WEIBO_TOPIC" }
                            << QStringList { transmit, VoteInfoWidget::tr("shareToFriends") } << 1;
    QTest::newRow("forum") << QStringList { "BBS" }
                           << QStringList { transmit, VoteInfoWidget::tr("sharetofrum") } << 1;
    QTest::newRow("both") << QStringList { "WEIBO_TOPIC", "BBS" }
                          << QStringList { transmit, VoteInfoWidget::tr("shareToFriends"),
                                           VoteInfoWidget::tr("sharetofrum") }
                          << 2;
    QTest::newRow("neither") << QStringList { "VOIP" } << QStringList { transmit } << 0;
}

void TestVoteCard::shareMenu()
{
    QFETCH(QStringList, switches);
    QFETCH(QStringList, entries);
    QFETCH(int, shares);
    QMap<QString, QString> list;
    for (const QString &name : switches)
        list.insert(name, QStringLiteral("1"));
    CFeatureControl::setFeatureSwitches(list);
    RecordingMainWindow mainWindow;
    SystemTrayManager::instance()->setMainWindow(&mainWindow);
    VoteInfoWidget *sharing = card(lunch());
    const QList<QAction *> actions = sharing->shareMenu()->actions();
    QStringList texts;
    for (QAction *action : actions)
        texts << action->text();
    QCOMPARE(texts, entries);
    // Only the last share entry shares; an entry before it does nothing.
    for (int index = 1; index < actions.size(); ++index) {
        // Emptied for each entry, so the size counts that entry's click alone. The sharing entry
        // is the last one tried, so its card is still in the list for the checks after the loop.
        mainWindow.shared.clear();
        sharing->slot_voteMenuClick(actions[index]);
        QCOMPARE(mainWindow.shared.size(), index == shares ? 1 : 0);
    }
    if (shares) {
        const DynamicVoteCard shared = mainWindow.shared.value(0);
        QCOMPARE(shared.vid, QStringLiteral("v1"));
        QCOMPARE(shared.t, QStringLiteral("Lunch"));
        QCOMPARE(shared.n, QStringLiteral("Ann"));
        QCOMPARE(shared.uid, QStringLiteral("other"));
        QCOMPARE(shared.sm, true);
    }
    SystemTrayManager::instance()->setMainWindow(nullptr);
    // The switches are global and would otherwise stay as the last row set them, with neither of
    // the two sharing entries on.
    CFeatureControl::setFeatureSwitches({ { QStringLiteral("WEIBO_TOPIC"), QStringLiteral("1") } });
}

void TestVoteCard::transmit()
{
    m_bed->startBus();
    VoteInfoData vote = lunch();
    // For another user's vote this hides the share button, yet the menu's first entry must still
    // forward the card.
    vote.sharingMode = false;
    VoteInfoWidget *forwarding = card(vote);
    forwarding->slot_voteMenuClick(forwarding->shareMenu()->actions().first());
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->received(QStringLiteral("TalkPanel"), 4714).size(), 1, 30000);
    const QJsonObject event = m_bed->received(QStringLiteral("TalkPanel"), 4714).first();
    const QJsonObject record = event.value("args").toArray()[0].toObject();
    QCOMPARE(record.value("record").toString(), QStringLiteral("ChatVoteCard"));
    // Compared as a whole, so an additional field would fail as well. The "sm" that the shared
    // card has does not occur here.
    QCOMPARE(
        record.value("fields").toObject(),
        (QJsonObject { { "uid", "other" }, { "n", "Ann" }, { "t", "Lunch" }, { "vid", "v1" } }));
    QCOMPARE(event.value("freed").toArray().size(), 1);
}

void TestVoteCard::skinChange()
{
    VoteInfoWidget *skinned = card(lunch());
    auto *button = part<QPushButton>(skinned, "voteBtn");
    // A copy taken before the theme changes, because current() answers for the theme in force.
    const QString before = VoteSkin::current().buttonColour;
    QVERIFY(button->styleSheet().contains(before));
    m_bed->useTheme(QStringLiteral("ThemeBlue"));
    const QString after = VoteSkin::current().buttonColour;
    // If both themes had the same colour, the checks that follow could not tell an updated button
    // from an old one.
    QVERIFY(after != before);
    // The card restyles itself on this signal, and the checks follow without a wait, so it has to
    // do so within the emit.
    emit MainSignalSender::instance()->signal_skinChange(CommonFun::getCurrentSkin());
    QVERIFY(button->styleSheet().contains(after));
    // The old colour must be gone from the style sheet, not just overruled by a rule added after
    // it.
    QVERIFY(!button->styleSheet().contains(before));
}

TOVANE_TEST_MAIN(TestVoteCard, QApplication)
#include "tst_vote_card.moc"
