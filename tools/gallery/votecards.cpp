// Part of the votes area: the vote card (collapsed, expanded, the launcher's,
// another's, under way, over, deleted, voted, a picture vote, turned into
// its deleted form), the detail window's three pages and its mask, and the
// vote centre loading, with either list, with no vote, after a failure, and
// dimmed under an option's voters window. Nothing goes to the network.
#include "card/voteinfowidget.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "gallery.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"
#include "shared/voteoptionpicture.h"
#include "voters/voteoptiondetail.h"
#include "windows/votedetailwidget.h"
#include "windows/votelistwidget.h"
#include "windows/votewidget.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>

namespace {

// The user id of the account signed in for the gallery. A vote launched under it is the user's
// own; "colleague" stands for someone else.
const QString kGalleryMe = QStringLiteral("gallery-me");

// The centre as the gallery shows it: its lists are handed over, not asked for.
class OfflineCentre : public VoteWidget
{
public:
    OfflineCentre()
        : VoteWidget(false)
    { }
    // Opens the list of joined votes. As the request below does nothing, the centre stays in its
    // loading state until centre() hands it a reply.
    void loading() { showParticipatedVotes(); }

protected:
    // Replaces the request for a page of votes. The replies come from the direct calls of
    // slot_getVoteListFinished in centre().
    void requestVoteList(int, int, int) override { }
};

// The same for an option's voters: no page is requested, and the people come from setVoteUsers.
class OfflineVotersOverCentre : public VoteOptionDetail
{
public:
    using VoteOptionDetail::VoteOptionDetail;

protected:
    void requestVoterPage(int) override { }
};

// The percentage is stored as text and is not worked out from the count, so callers must pass
// figures that fit together. Without an objectId the option has no picture.
VoteOptionItem cardOption(const QString &id, const QString &title, int count, int percentage,
                          const QString &objectId = QString())
{
    VoteOptionItem option;
    option.optionId = id;
    option.title = title;
    option.selectNum = count;
    option.totalPercentage = QString::number(percentage);
    option.objectId = objectId;
    return option;
}

// The plain vote that the other cases are varied from. Its numbers agree: 7, 4 and 1 make the 12
// votes, and 58, 33 and 9 make 100 percent. Change them together.
VoteInfoData cardVote(const QString &id, const QString &title, const QString &launcher)
{
    VoteInfoData vote;
    vote.voteId = id;
    vote.voteTitle = title;
    vote.userId = launcher;
    vote.userName = QStringLiteral("李娜");
    vote.voteType = 1;
    vote.voteStatus = 1;
    vote.sharingMode = true;
    vote.partakeNum = 12;
    vote.voteNum = 12;
    // Fixed local times, so the card shows the same date and hour whenever and in whatever time
    // zone the gallery runs.
    vote.createTime = QDateTime(QDate(2026, 3, 2), QTime(9, 30)).toMSecsSinceEpoch();
    vote.endTime = QDateTime(QDate(2026, 3, 9), QTime(18, 0)).toMSecsSinceEpoch();
    vote.options = { cardOption(QStringLiteral("o1"), QStringLiteral("米饭"), 7, 58),
                     cardOption(QStringLiteral("o2"), QStringLiteral("面条"), 4, 33),
                     cardOption(QStringLiteral("o3"), QStringLiteral("饺子"), 1, 9) };
    return vote;
}

// A dish on a plate in its own colour, put into the option picture cache.
QString dishPicture(const QString &objectId, const QColor &colour)
{
    const QSize size = CommonFun::scaleSizeByDpi(QSize(142, 142));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(245, 240, 230));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing below is laid out on a 142 by 142 grid and stretched to the real size. At a
    // scale of 1.5 the image is 213 pixels wide and a plate of 110 units covers 165.
    painter.scale(size.width() / 142.0, size.height() / 142.0);
    painter.setPen(QPen(QColor(200, 200, 200), 3));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(16, 16, 110, 110));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(40, 44, 62, 52));
    // The painter must let go of the image before it is saved.
    painter.end();
    // Saving does not create the folder, and the cache may not exist yet.
    QDir().mkpath(VoteOptionPicture::cacheFolder());
    picture.save(VoteOptionPicture::cachePath(objectId), "PNG");
    // Handed back so that the call can stand as the objectId argument of cardOption.
    return objectId;
}

// The caller owns the card and must delete it. The vote is set before expanding, so there are
// options to unfold.
VoteInfoWidget *cardOf(const VoteInfoData &vote, bool expanded)
{
    auto *card = new VoteInfoWidget;
    card->setVoteInfo(vote);
    if (expanded)
        card->expand();
    return card;
}

void saveCard(GalleryWriter &writer, const VoteInfoData &vote, bool expanded, const QString &name)
{
    VoteInfoWidget *card = cardOf(vote, expanded);
    writer.save(card, name);
    delete card;
}

// Makes votes with the ids prefix0, prefix1 and so on, using the four titles in turn. Those with
// an odd index are the user's own, and index 2 alone has status 2. For "j" and 4, j1 and j3 are
// the user's and j2 is the one with the other status.
QList<VoteInfoData> someVotes(const QString &prefix, int count)
{
    QList<VoteInfoData> votes;
    const QStringList titles { QStringLiteral("周五团建去哪里"), QStringLiteral("午饭吃什么"),
                               QStringLiteral("年会节目投票"), QStringLiteral("新办公室的名字") };
    for (int index = 0; index < count; ++index) {
        VoteInfoData vote = cardVote(prefix + QString::number(index), titles.value(index % 4),
                                     index % 2 ? kGalleryMe : QStringLiteral("colleague"));
        vote.voteStatus = index == 2 ? 2 : 1;
        votes << vote;
    }
    return votes;
}

void cards(GalleryWriter &writer)
{
    // Never changed itself: each case below copies it and alters only what its picture is about,
    // so the cards differ in nothing else.
    const VoteInfoData others
        = cardVote(QStringLiteral("g1"), QStringLiteral("午饭吃什么"), QStringLiteral("colleague"));
    saveCard(writer, others, false, QStringLiteral("vote-card-collapsed"));
    saveCard(writer, others, true, QStringLiteral("vote-card-expanded-another"));
    saveCard(writer, cardVote(QStringLiteral("g2"), QStringLiteral("午饭吃什么"), kGalleryMe), true,
             QStringLiteral("vote-card-launcher"));
    VoteInfoData over = others;
    over.voteStatus = 2;
    saveCard(writer, over, true, QStringLiteral("vote-card-status2-over"));
    VoteInfoData gone = others;
    gone.voteStatus = 3;
    saveCard(writer, gone, false, QStringLiteral("vote-card-status3-deleted"));
    VoteInfoData voted = others;
    // Both are set together: the vote says the user has taken part, and the option says which one
    // was chosen.
    voted.userSubStatus = true;
    voted.options[0].optionSelect = true;
    saveCard(writer, voted, true, QStringLiteral("vote-card-voted"));
    VoteInfoData official = others;
    official.userId = QStringLiteral("ke6005626532");
    saveCard(writer, official, false, QStringLiteral("vote-card-official-account"));

    VoteInfoData pictures
        = cardVote(QStringLiteral("g3"), QStringLiteral("选一道菜"), QStringLiteral("colleague"));
    pictures.voteSubType = 1;
    pictures.voteType = 2;
    // The pictures are written to the cache while this list is being built, and so before the card
    // that shows them exists.
    pictures.options = {
        cardOption(QStringLiteral("p1"), QStringLiteral("番茄炒蛋"), 5, 42,
                   dishPicture(QStringLiteral("gallery-dish-1.png"), QColor(220, 70, 50))),
        cardOption(QStringLiteral("p2"), QStringLiteral("青椒肉丝"), 4, 33,
                   dishPicture(QStringLiteral("gallery-dish-2.png"), QColor(80, 160, 70))),
        cardOption(QStringLiteral("p3"), QStringLiteral("麻婆豆腐"), 3, 25,
                   dishPicture(QStringLiteral("gallery-dish-3.png"), QColor(230, 180, 60))),
    };
    saveCard(writer, pictures, true, QStringLiteral("vote-card-picture-vote"));

    // Unlike the card with status 3 above, this one is built as a normal expanded card and then
    // switched, which shows that the change leaves nothing of the old form behind.
    VoteInfoWidget *deleted = cardOf(others, true);
    deleted->setDeleted(others.voteId, others.voteTitle);
    writer.save(deleted, QStringLiteral("vote-card-deleted-form"));
    delete deleted;
}

// Takes one window through its states in turn, so each picture also depends on the step before it.
// The mask is closed before the next page is shown, or it would dim that page too.
void detailWindow(GalleryWriter &writer)
{
    VoteDetailWidget *window = VoteDetailWidget::instance();
    window->setVoteInfo(cardVote(QStringLiteral("d1"), QStringLiteral("周五团建去哪里"),
                                 QStringLiteral("colleague")));
    writer.save(window, QStringLiteral("vote-detail-info"));
    window->showMask();
    writer.save(window, QStringLiteral("vote-detail-info-masked"));
    window->slot_closeMask();
    window->showDeletedVote(QStringLiteral("d2"), QStringLiteral("周五团建去哪里"));
    writer.save(window, QStringLiteral("vote-detail-deleted"));
    window->showLoadFailed();
    writer.save(window, QStringLiteral("vote-detail-failed"));
    delete window;
}

// Takes one centre through all its states. Each list is first opened, which requests nothing here,
// and then given its reply by hand. The second argument names the list: 1 after
// showParticipatedVotes, 2 after showLaunchedVotes.
void centre(GalleryWriter &writer)
{
    auto *loading = new OfflineCentre;
    loading->loading();
    writer.save(loading, QStringLiteral("vote-centre-loading"));

    // The total of 4 matches the number of votes handed over, as the 3 does for the launched list
    // below.
    loading->slot_getVoteListFinished(true, 1, 1, 20, 4, someVotes(QStringLiteral("j"), 4), 200);
    // Possible only once the list is in place, since j0 is the first vote that someVotes made for
    // it.
    loading->voteList()->expandVote(QStringLiteral("j0"));
    writer.save(loading, QStringLiteral("vote-centre-joined"));

    auto *voters = new OfflineVotersOverCentre(loading);
    QList<VoteOptionSelectInfo> people;
    // Twelve voters, u0 to u11, voting from 10:00 to 10:11, to match the option's count of 12. The
    // index serves as the minute, so it must stay below 60.
    for (int index = 0; index < 12; ++index) {
        VoteOptionSelectInfo voter;
        voter.userId = QStringLiteral("u%1").arg(index);
        voter.userName = QStringLiteral("同事%1").arg(index + 1);
        voter.subTime = QDateTime(QDate(2026, 3, 3), QTime(10, index)).toMSecsSinceEpoch();
        people << voter;
    }
    // Comes before the voters window is shown and raised, so that window lies above the dimming
    // and not under it.
    loading->showMask();
    voters->setOptionInfo(QStringLiteral("j0"),
                          cardOption(QStringLiteral("o1"), QStringLiteral("米饭"), 12, 100), false);
    voters->setVoteUsers(true, people, 200);
    voters->show();
    voters->raise();
    // Centres the window in the centre's own coordinates: half of what is left over on each axis
    // goes before it.
    voters->move((loading->width() - voters->width()) / 2,
                 (loading->height() - voters->height()) / 2);
    // Saves the centre, with the voters window and the mask as parts of its picture.
    writer.save(loading, QStringLiteral("vote-centre-voters-over-mask"));
    // Removed before the centre is used again, or it would appear in the pictures that follow.
    delete voters;
    loading->slot_closeMask();

    loading->showLaunchedVotes();
    loading->slot_getVoteListFinished(true, 2, 1, 20, 3, someVotes(QStringLiteral("l"), 3), 200);
    writer.save(loading, QStringLiteral("vote-centre-launched"));

    loading->showParticipatedVotes();
    // A successful reply with no votes. The failure further down also has an empty list, and only
    // its false flag and status 500 set it apart from this one.
    loading->slot_getVoteListFinished(true, 1, 1, 20, 0, {}, 200);
    writer.save(loading, QStringLiteral("vote-centre-no-vote"));

    loading->showParticipatedVotes();
    loading->slot_getVoteListFinished(false, 1, 1, 20, 0, {}, 500);
    writer.save(loading, QStringLiteral("vote-centre-failed"));
    delete loading;
}

} // namespace

int galleryVoteCards(GalleryWriter &writer)
{
    // Static because the context keeps the pointer after this function has returned.
    static LoginUserInfo account;
    if (AppContext *context = CommonFun::getAppContext()) {
        // An account that is already there is kept, and only its user id is replaced below.
        if (!context->getLoginUserInfo())
            context->setLoginUserInfo(&account);
        context->getLoginUserInfo()->userId = kGalleryMe;
    }
    MyProfileData profile;
    // The profile gets the same id as the account, before any card is built, so both agree on who
    // the user is.
    profile.card.userId = kGalleryMe;
    CommonFun::setMyProfileData(profile);
    cards(writer);
    detailWindow(writer);
    centre(writer);
    return writer.failures();
}
