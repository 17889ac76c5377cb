// The option area of vote cards: rows while voting (idle, under the pointer,
// chosen) and with results (chosen and not, with a thumbnail), picture tiles
// (idle, under the pointer, chosen; count lines at 0, 33.5 and 100 percent),
// a text grid of four options and a picture grid of seven, in ThemeGreen and
// ThemeBlue. The pictures come from a temporary "votePic" cache; nothing goes
// to the network.
#include "core/commonfun.h"
#include "gallery.h"
#include "options/prowidget.h"
#include "options/voteitemlistwidget.h"
#include "options/votemsgitemwidget.h"
#include "options/votepicitemwidget.h"
#include "records/account/sysuidata.h"
#include "settings/usersettingdata.h"
#include "shared/voteoptionpicture.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The number becomes the id, so 2 gives "o2", the form in which slot_OptionSelect is given its ids
// below. The share is text and is taken as it stands, not worked out from the count, so the caller
// has to make the two agree. Without the last two arguments the option is not chosen and has no
// picture.
VoteOptionItem option(int number, const QString &title, int count, const QString &share,
                      bool chosen = false, const QString &objectId = QString())
{
    VoteOptionItem item;
    item.optionId = QStringLiteral("o%1").arg(number);
    item.title = title;
    item.selectNum = count;
    item.totalPercentage = share;
    item.optionSelect = chosen;
    item.objectId = objectId;
    return item;
}

// A cached option picture: a landscape of sky, hills and sun in its own hues.
QString cachePicture(const QString &objectId, int hue)
{
    const QSize size = CommonFun::scaleSizeByDpi(QSize(142, 142));
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    sky.setColorAt(1, QColor::fromHsv(hue, 30, 255));
    // A new QImage holds undefined pixels; the sky covers the whole of it before anything else is
    // drawn.
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    // Hues are turned from the sky's and wrapped at 360, since fromHsv takes 0 to 359: a sky of
    // 305 gives a sun of 345 and hills of 65 and 45.
    painter.setBrush(QColor::fromHsv((hue + 40) % 360, 160, 240));
    painter.drawEllipse(QPointF(size.width() * 0.72, size.height() * 0.3), size.width() * 0.12,
                        size.width() * 0.12);
    painter.setBrush(QColor::fromHsv((hue + 120) % 360, 140, 170));
    // The hills are ellipses centred below the bottom edge, so only their tops show. At a size of
    // 142 this one is centred at about 149 with a half-height of about 64 and rises to 85; the
    // next rises to 99 and is drawn over it.
    painter.drawEllipse(QPointF(size.width() * 0.25, size.height() * 1.05), size.width() * 0.6,
                        size.height() * 0.45);
    painter.setBrush(QColor::fromHsv((hue + 100) % 360, 170, 130));
    painter.drawEllipse(QPointF(size.width() * 0.85, size.height() * 1.1), size.width() * 0.5,
                        size.height() * 0.4);
    painter.end();
    // Saving an image creates no folders, so the cache folder has to exist first; mkpath leaves an
    // existing one as it is.
    QDir().mkpath(VoteOptionPicture::cacheFolder());
    picture.save(VoteOptionPicture::cachePath(objectId));
    return objectId;
}

// Puts a widget under the pointer without moving the real one. sendEvent returns only after the
// handler has run, so the hover is in place before the caller saves the picture.
void enter(QWidget *target)
{
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(target, &event);
}

// As the vote card holds it: scaled with the card's tree, as tall as its items.
void saveGrid(GalleryWriter &writer, VoteItemListWidget *grid, const QString &name)
{
    grid->adjustSize();
    // adjustSize holds a window to two thirds of the screen, which could cut a tall grid. The
    // height is therefore taken from the size hint again, at the width just set.
    grid->resize(grid->width(), grid->sizeHint().height());
    writer.save(grid, name);
}

// The total of 12 is the sum of the text grid's counts, 5, 4, 2 and 1. The picture grid gets its
// own total with its results.
VoteInfoData vote(int subType, int voteType, const QList<VoteOptionItem> &options)
{
    VoteInfoData info;
    info.voteId = QStringLiteral("v1");
    info.voteTitle = QStringLiteral("Team lunch");
    info.userId = QStringLiteral("someone");
    info.voteSubType = qint8(subType);
    info.voteType = voteType;
    info.voteStatus = 1;
    info.voteNum = 12;
    info.options = options;
    return info;
}

void rows(GalleryWriter &writer, const QString &skin)
{
    // Drawn once and shared by the looks that have a thumbnail; the other rows are given an empty
    // object id.
    const QString picture = cachePicture(QStringLiteral("gallery-row.png"), 30);
    struct Look
    {
        const char *name;
        bool showResult, canVote, chosen, hovered, voted, withPicture;
        const char *share;
    };
    // The count stays at 3 of 12 for all looks, which makes 25 percent; the shares "58" and "75"
    // are set freely and do not follow from it.
    const Look looks[] = {
        { "voting-idle", false, true, false, false, false, false, "25" },
        { "voting-hovered", false, true, false, true, false, false, "25" },
        { "voting-chosen", false, true, true, true, false, false, "25" },
        { "results-chosen", true, false, true, false, true, true, "58" },
        { "results-other", true, false, false, false, true, true, "25" },
        { "results-text", true, false, true, false, false, false, "75" },
    };
    for (const Look &look : looks) {
        // A new row for each look, so that a hover or a choice does not carry over into the next
        // picture.
        VoteMsgItemWidget row;
        // A result arrives chosen; while voting a click on the bar chooses.
        row.setOptionData(look.showResult, look.canVote,
                          option(1, QStringLiteral("Noodles with beef"), 3, look.share,
                                 look.chosen && !look.canVote,
                                 look.withPicture ? picture : QString()),
                          12, look.showResult, QStringLiteral("v1"), look.voted, look.withPicture);
        // The bar inside the row gets the event, not the row: an Enter sent to a widget is not
        // passed on to its parent or children.
        if (look.hovered)
            enter(row.findChild<ProWidget *>(QStringLiteral("widget")));
        // For voting-chosen, canVote is true, so the option went in as not chosen and the choice
        // is made here. For results-chosen the option already carried the choice and this step is
        // skipped.
        if (look.chosen && look.canVote)
            row.setSelected(true);
        writer.save(&row, QStringLiteral("row-%1-%2").arg(QLatin1String(look.name), skin));
    }
}

void tiles(GalleryWriter &writer, const QString &skin)
{
    struct Look
    {
        const char *name;
        bool showResult, chosen, hovered;
        const char *share;
    };
    // Unlike the rows, a tile takes its choice from the option while voting too, so no selecting
    // call follows.
    const Look looks[] = {
        { "idle", false, false, false, "0" },         { "hovered", false, false, true, "0" },
        { "chosen", false, true, false, "0" },        { "count-0", true, false, false, "0" },
        { "count-33.5", true, false, false, "33.5" }, { "count-100", true, true, false, "100" },
    };
    // The hue also names the cached file: the six looks use 190, 213, 236, 259, 282 and 305, hence
    // tile190.png to tile305.png. Looks sharing a hue would write the same file.
    int hue = 190;
    for (const Look &look : looks) {
        // In a host, as the grid holds it.
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(CommonFun::scaleMarginsByDpi(8, 8, 8, 8));
        auto *tile = new VotePicItemWidget;
        tile->setOptionData(option(1, QStringLiteral("Sunrise over the hills"), 4, look.share,
                                   look.chosen,
                                   cachePicture(QStringLiteral("tile%1.png").arg(hue), hue)),
                            look.showResult, true, 12);
        // The layout makes the tile a child of the host, which destroys it at the end of the
        // round; it needs no delete.
        layout->addWidget(tile);
        hue = (hue + 23) % 360;
        if (look.hovered) {
            enter(tile);
            enter(tile->findChild<QWidget *>(QStringLiteral("backWidget")));
        }
        writer.save(&host, QStringLiteral("tile-%1-%2").arg(QLatin1String(look.name), skin));
    }
}

void grids(GalleryWriter &writer, const QString &skin)
{
    {
        // One grid serves both pictures: it is filled and voted in, then updated in place to the
        // results.
        VoteItemListWidget grid;
        CommonFun::scaleWidgetByDpi(&grid);
        // The last title holds tags, so the pictures show how the grid treats markup. The shares
        // are the counts over 12 cut to whole numbers: 5 of 12 is 41.67 and becomes 41.
        grid.initOptionList(
            vote(0, 2,
                 { option(1, QStringLiteral("Noodles"), 5, QStringLiteral("41")),
                   option(2, QStringLiteral("Dumplings"), 4, QStringLiteral("33")),
                   option(3, QStringLiteral("Rice and curry"), 2, QStringLiteral("16")),
                   option(4, QStringLiteral("<b>Salad</b>"), 1, QStringLiteral("8")) }),
            true, false);
        grid.slot_OptionSelect(QStringLiteral("o2"));
        saveGrid(writer, &grid, QStringLiteral("grid-text-voting-%1").arg(skin));
        // The results as they stand after a vote for o2: its count goes from 4 to 5, the total
        // from 12 to 13, and the option now arrives chosen.
        grid.updateOptionList(
            { option(1, QStringLiteral("Noodles"), 5, QStringLiteral("41")),
              option(2, QStringLiteral("Dumplings"), 5, QStringLiteral("41"), true),
              option(3, QStringLiteral("Rice and curry"), 2, QStringLiteral("16")),
              option(4, QStringLiteral("<b>Salad</b>"), 1, QStringLiteral("8")) },
            13, true, QStringLiteral("v1"), QStringLiteral("Team lunch"));
        saveGrid(writer, &grid, QStringLiteral("grid-text-results-%1").arg(skin));
    }
    {
        QList<VoteOptionItem> options;
        const char *titles[] = { "Mountains",
                                 "Lake",
                                 "Forest",
                                 "Desert",
                                 "Coast",
                                 "City",
                                 "A very long title of the seventh picture" };
        // The bound has to match the number of titles. Ids run from o1 to o7 while counts and file
        // names start at 0; the counts 0 to 6 add up to the 21 passed with the results.
        for (int i = 0; i < 7; ++i)
            options << option(i + 1, QString::fromLatin1(titles[i]), i, QString::number(i * 4),
                              false,
                              cachePicture(QStringLiteral("grid%1.png").arg(i), (i * 50) % 360));
        VoteItemListWidget grid;
        CommonFun::scaleWidgetByDpi(&grid);
        grid.initOptionList(vote(1, 1, options), true, false);
        grid.slot_OptionSelect(QStringLiteral("o3"));
        saveGrid(writer, &grid, QStringLiteral("grid-pictures-voting-%1").arg(skin));
        // Index 2 is the option with the id o3, the one selected above.
        options[2].optionSelect = true;
        grid.updateOptionList(options, 21, true, QStringLiteral("v1"), QStringLiteral("Trip"));
        saveGrid(writer, &grid, QStringLiteral("grid-pictures-results-%1").arg(skin));
    }
}

} // namespace

int galleryVotes(GalleryWriter &writer, const QString &part)
{
    const QStringList parts { QStringLiteral("options"), QStringLiteral("voters"),
                              QStringLiteral("cards"), QStringLiteral("demo") };
    // Checked before any setting is changed. A new part needs its name in this list as well as a
    // wanted() branch below, or it is refused here.
    if (!part.isEmpty() && !parts.contains(part)) {
        std::fprintf(stderr, "gallery votes: unknown part %s\n", qPrintable(part));
        return 1;
    }
    const auto wanted = [&part](const char *name) {
        return part.isEmpty() || part == QLatin1String(name);
    };
    QTemporaryDir userDir;
    // Set before the first part runs, because the parts write pictures into the cache. The folder
    // is removed when this function returns, so it outlasts them all.
    UserSettingData::instance()->strUserDir = userDir.path();
    if (wanted("options")) {
        const SysUIData blue = galleryBlueTheme();
        // Read before the loop, which changes the current skin; this copy is also what the loop's
        // end goes back to.
        const SysUIData green = CommonFun::getCurrentSkin();
        for (const SysUIData &skin : { green, blue }) {
            // Set before the widgets are made, so that each is built and drawn under the skin its
            // picture is named after.
            CommonFun::setCurrentSkin(skin);
            rows(writer, skin.themeName);
            tiles(writer, skin.themeName);
            grids(writer, skin.themeName);
            galleryVoteForm(writer, skin.themeName);
        }
        // The loop ends on blue; the parts below are to run under the skin that was current at the
        // start.
        CommonFun::setCurrentSkin(green);
    }
    if (wanted("voters"))
        galleryVoters(writer);
    if (wanted("cards"))
        galleryVoteCards(writer);
    if (wanted("demo"))
        galleryVoteDemo(writer);
    return writer.failures();
}
