// Part of the votes area: the demo's votes as the dev service answers them
// (tests/fakeservice/sample-replies.json, pictures from its sample store):
// each vote's card opened, the detail window of the first, the vote centre's
// list and the voters of an option, so that the service's own texts pass the
// writer's key check in the windows a demo user reaches.
#include "card/voteinfowidget.h"
#include "gallery.h"
#include "shared/voteoptionpicture.h"
#include "testpaths.h"
#include "vote/httpvote.h"
#include "voters/voteoptiondetail.h"
#include "windows/votedetailwidget.h"
#include "windows/votelistwidget.h"
#include "windows/votewidget.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <json/json.h>

#include <cstdio>
#include <memory>

namespace {

// The vote centre with its list request emptied: the votes are handed to it through
// slot_getVoteListFinished instead.
class DemoCentre : public VoteWidget
{
public:
    DemoCentre()
        : VoteWidget(false)
    { }

protected:
    void requestVoteList(int, int, int) override { }
};

// The voters window, likewise without its page request; setVoteUsers supplies the people.
class DemoVoters : public VoteOptionDetail
{
protected:
    void requestVoterPage(int) override { }
};

// The body of the demo's route for this path whose form holds field=value
// (any route of the path when field is empty).
QJsonObject demoBody(const QJsonArray &routes, const QString &path, const QString &field,
                     const QString &value)
{
    for (const QJsonValue &entry : routes) {
        const QJsonObject route = entry.toObject();
        if (route.value(QLatin1String("path")).toString() != path)
            continue;
        const QJsonObject form = route.value(QLatin1String("form")).toObject();
        // The first match wins. A field absent from the form reads as an empty string, so it does
        // not match a value that has text.
        if (field.isEmpty() || form.value(field).toString() == value)
            return route.value(QLatin1String("body")).toObject();
    }
    // Callers see an unknown route as an empty object, the same as a route without a body.
    return QJsonObject();
}

// Writes the Qt object out as text and parses it again with JsonCpp, because
// HttpVote::readVoteInfo takes a Json::Value. If the parse fails, the vote keeps its defaults
// apart from the id.
VoteInfoData readVote(const QJsonObject &poll, const QString &id)
{
    Json::Value value;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    const QByteArray text = QJsonDocument(poll).toJson(QJsonDocument::Compact);
    VoteInfoData vote;
    if (reader->parse(text.constData(), text.constData() + text.size(), &value, nullptr))
        HttpVote::readVoteInfo(vote, value);
    // Set after the reading, so the id asked for stands whatever the reply held.
    vote.voteId = id;
    return vote;
}

// The options' pictures, from the demo's store into the picture cache.
void cachePictures(const VoteInfoData &vote)
{
    QDir().mkpath(VoteOptionPicture::cacheFolder());
    for (const VoteOptionItem &option : vote.options) {
        // Without an object id the source path would be the store folder itself.
        if (option.objectId.isEmpty())
            continue;
        const QString cached = VoteOptionPicture::cachePath(option.objectId);
        // QFile::copy does not overwrite, so a picture left from an earlier call has to go first.
        QFile::remove(cached);
        QFile::copy(TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/fakeservice/sample-store/")
                        + option.objectId,
                    cached);
    }
}

} // namespace

int galleryVoteDemo(GalleryWriter &writer)
{
    QFile file(TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/fakeservice/sample-replies.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gallery votes: cannot read the demo's replies\n");
        return 1;
    }
    // Text that is not JSON, or has no routes, ends as an empty array here and is reported below
    // as a missing v1.
    const QJsonArray routes
        = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("routes")).toArray();
    const QString info = QStringLiteral("/center/vote/getVoteInfo.do");
    QList<VoteInfoData> votes;
    // The order matters: v1 comes first, and the detail window, the opened vote and the voters
    // below all use votes.first(). A missing vote ends the function, so the list is not empty
    // after the loop.
    for (const QString &id : { QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3") }) {
        const QJsonObject body = demoBody(routes, info, QStringLiteral("voteId"), id);
        if (body.isEmpty()) {
            std::fprintf(stderr, "gallery votes: the demo has no vote %s\n", qPrintable(id));
            return 1;
        }
        votes << readVote(body.value(QLatin1String("data")).toObject(), id);
        // The pictures are in the cache before any card that shows them is made.
        cachePictures(votes.last());
    }

    for (const VoteInfoData &vote : qAsConst(votes)) {
        auto card = std::make_unique<VoteInfoWidget>();
        card->setVoteInfo(vote);
        card->expand();
        writer.save(card.get(), QStringLiteral("demo-card-%1").arg(vote.voteId));
    }

    VoteDetailWidget *detail = VoteDetailWidget::instance();
    detail->setVoteInfo(votes.first());
    writer.save(detail, QStringLiteral("demo-detail-v1"));
    // The window came from instance() but is deleted here, once its picture is saved; detail must
    // not be used after this.
    delete detail;

    auto centre = std::make_unique<DemoCentre>();
    centre->showParticipatedVotes();
    // Plays the part of the service's answer. It has to come before expandVote, which looks for a
    // vote in the filled list.
    centre->slot_getVoteListFinished(true, 1, 1, 20, votes.size(), votes, 200);
    centre->voteList()->expandVote(votes.first().voteId);
    writer.save(centre.get(), QStringLiteral("demo-centre"));
    centre.reset();

    // value(0) gives an empty option if the vote has none, where first() would need at least one.
    const VoteOptionItem option = votes.first().options.value(0);
    // With no route for this option the chain yields an empty array, and the window opens without
    // voters.
    const QJsonArray result = demoBody(routes, QStringLiteral("/center/vote/queryVoteUser.do"),
                                       QStringLiteral("optionId"), option.optionId)
                                  .value(QLatin1String("result"))
                                  .toArray();
    QList<VoteOptionSelectInfo> voters;
    for (const QJsonValue &entry : result) {
        const QJsonObject voter = entry.toObject();
        VoteOptionSelectInfo person;
        person.userId = voter.value(QLatin1String("userId")).toString();
        person.userName = voter.value(QLatin1String("userName")).toString();
        person.employeeCode = voter.value(QLatin1String("employeeCode")).toString();
        // Read as a double because toInt gives 0 for numbers beyond the int range. Times in
        // milliseconds, around 1.7e12, lie far below 2^53 and so stay exact.
        person.subTime = qint64(voter.value(QLatin1String("subTime")).toDouble());
        voters << person;
    }
    DemoVoters window;
    window.setOptionInfo(votes.first().voteId, option, false);
    window.setVoteUsers(true, voters, 200);
    writer.save(&window, QStringLiteral("demo-voters"));
    return writer.failures();
}
