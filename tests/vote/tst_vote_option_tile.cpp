// The picture tile: its looks as style sheets, the count line, the title,
// the check button while voting and not, the check mark under the pointer,
// where the context menu opens, saving the picture (also while the tile is
// deleted, and without losing the file it replaces) and viewing it.
#include "cmenuex.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "dialogcloser.h"
#include "modalwatcher.h"
#include "options/votepicitemwidget.h"
#include "records/account/sysuidata.h"
#include "settings/userconfig.h"
#include "shared/voteoptionpicture.h"
#include "testmain.h"
#include "votetestkit.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

using namespace VoteTestKit;

namespace {

// Compared with styleSheet() character by character, so even a changed space in the tile's text
// has to be repeated here.
const char kIdle[] = "QWidget{background-color: rgba(244,244,244, 255);}";
const char kGreen[] = "QWidget{background-color: rgba(235,251,235, 255);}";

QString line(const char *filled, const QString &start, const QString &end)
{
    return QStringLiteral("padding-left:10px;color: rgba(148,148,148, 255); font-size:12px;"
                          "background-color: qlineargradient(spread : pad, x1 : 0, y1 : 0, x2 : 1, "
                          "y2 : 0, stop : 0 rgba(%1, 255), stop : %2 rgba(%1, 255), stop : %3 "
                          "rgba(0,0,0, 0), stop : 1 rgba(0,0,0, 0)); ")
        .arg(QLatin1String(filled), start, end);
}

// Follows the current skin, so it has to be built after any change of theme. The selector names
// backWidget, which keeps the border off the other widgets; the tests append this text to the
// green sheet.
QString frameSheet()
{
    return QStringLiteral("QWidget#backWidget{border:1px solid %1;}")
        .arg(CommonFun::getCurrentSkin().color49);
}

// Counts what reaches a widget.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type)
    { }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        // Returning false lets the event go on to the widget, so counting does not change what
        // happens.
        return false;
    }

private:
    QEvent::Type m_type;
};

// An action of the tile's context menu, reached as a user reaches it: the
// menu opened over the picture (it is made on the first request), then closed.
QAction *menuAction(VotePicItemWidget *tile, int index)
{
    tile->show();
    QAction *found = nullptr;
    // Queued before the event is sent because the menu opens inside sendEvent(): the timer fires
    // while the menu is up, notes the action and closes the menu, and only then does the function
    // go on to return found.
    QTimer::singleShot(0, tile, [&] {
        if (auto *menu = qobject_cast<CMenuEx *>(QApplication::activePopupWidget())) {
            // value() gives null for an index beyond the last action; found also stays null when
            // no such menu is open.
            found = menu->actions().value(index);
            menu->close();
        }
    });
    // The point is taken inside the picture and mapped to the tile, since the event goes to the
    // tile and carries the position in both tile and screen coordinates.
    QWidget *picture = tile->findChild<QWidget *>(QStringLiteral("widget"));
    const QPoint position = picture->mapTo(tile, QPoint(20, 100));
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, tile->mapToGlobal(position));
    QCoreApplication::sendEvent(tile, &event);
    return found;
}

// Wraps a tile on the stack, so it must not be used where the tile gets deleted during the test;
// saveWhileDeleted makes its own on the heap.
struct Tile
{
    // Finds a child by name whatever its widget class, for events and positions; label() is for
    // those whose text or pixmap is read.
    QWidget *part(const char *name) const { return tile.findChild<QWidget *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return tile.findChild<QLabel *>(QLatin1String(name)); }
    // The style sheet of the count line as it is now, to be compared with what the free function
    // line() builds.
    QString line() const { return label("lblprogress")->styleSheet(); }
    QImage mark() const { return label("lblbtn")->pixmap(Qt::ReturnByValue).toImage(); }
    // The target is passed in because the tile's colours react to Enter and Leave on the tile
    // itself, while the check mark reacts to those on backWidget.
    void send(QObject *target, QEvent::Type type)
    {
        QEvent event(type);
        QCoreApplication::sendEvent(target, &event);
    }
    QAction *action(int index) { return menuAction(&tile, index); }
    VotePicItemWidget tile;
};

// Has to repeat the tile's own size and unsmoothed scaling, since marks are compared pixel by
// pixel.
QImage iconMark(const QString &name)
{
    return QPixmap(QStringLiteral("Resources/images/icon/") + name)
        .scaled(18, 18, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .toImage();
}

} // namespace

class TestVoteOptionTile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void looks_data();
    void looks();
    void countLine();
    void countLineShownLater_data();
    void countLineShownLater();
    void title();
    void checkButton_data();
    void checkButton();
    void leaveChosen();
    void markUnderPointer_data();
    void markUnderPointer();
    void contextMenu_data();
    void contextMenu();
    void saveAs_data();
    void saveAs();
    void saveCancelled();
    void saveWhileDeleted_data();
    void saveWhileDeleted();
    void failedSaveKeepsFile();
    void view();

private:
    // Made anew for each data row and dropped only after the test's tiles, which are locals, have
    // gone.
    std::unique_ptr<Bed> m_bed;
};

void TestVoteOptionTile::init()
{
    m_bed.reset(new Bed);
    // Saved pictures get a name made from the clock, so it has to stand still. The small values
    // also show the padding: 89 milliseconds must appear as 089.
    DisplayClock::setFixedNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
}

void TestVoteOptionTile::cleanup()
{
    // The fixed time is set through a static call and would otherwise stay in force beyond the
    // test.
    DisplayClock::useSystemTime();
    m_bed.reset();
}

void TestVoteOptionTile::looks_data()
{
    // The share is divided by 100 and kept between 0 and 0.999, and end is start + 0.001. So 33.5
    // gives 0.335 and 0.336, and 100 gives 0.999 and 1, which leaves room for the second stop.
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("0") << "0"
                       << "0"
                       << "0.001";
    QTest::newRow("50") << "50"
                        << "0.5"
                        << "0.501";
    QTest::newRow("33.5 as a number") << "33.5"
                                      << "0.335"
                                      << "0.336";
    QTest::newRow("100") << "100"
                         << "0.999"
                         << "1";
    // Text that is no number counts as 0, the same as a negative share or "nan", while "inf" and
    // "1e9" are cut to a full line.
    QTest::newRow("abc") << "abc"
                         << "0"
                         << "0.001";
    QTest::newRow("-5") << "-5"
                        << "0"
                        << "0.001";
    QTest::newRow("1e9") << "1e9"
                         << "0.999"
                         << "1";
    QTest::newRow("nan") << "nan"
                         << "0"
                         << "0.001";
    QTest::newRow("inf") << "inf"
                         << "0.999"
                         << "1";
}

void TestVoteOptionTile::looks()
{
    QFETCH(QString, percentage);
    QFETCH(QString, start);
    QFETCH(QString, end);
    Tile tile;
    // Results are off, so the count line is hidden, yet its style sheet is kept up to date and can
    // be compared.
    tile.tile.setOptionData(option("o1", "A", 1, percentage), false, true, 3);
    QCOMPARE(tile.tile.styleSheet(), QString::fromLatin1(kIdle));
    QCOMPARE(tile.line(), line("221,221,221", start, end));

    // Enter turns both the ground and the line green; the stops stay where they are.
    tile.send(&tile.tile, QEvent::Enter);
    QCOMPARE(tile.tile.styleSheet(), QString::fromLatin1(kGreen));
    QCOMPARE(tile.line(), line("165,231,176", start, end));

    tile.tile.setSelected(true);
    QCOMPARE(tile.tile.styleSheet(), QString::fromLatin1(kGreen) + frameSheet());
    QCOMPARE(tile.line(), line("165,231,176", start, end));

    // The pointer is still over the tile, so giving up the choice removes only the frame. The
    // green goes with the Leave that follows.
    tile.tile.setSelected(false);
    QCOMPARE(tile.tile.styleSheet(), QString::fromLatin1(kGreen));
    tile.send(&tile.tile, QEvent::Leave);
    QCOMPARE(tile.tile.styleSheet(), QString::fromLatin1(kIdle));
    QCOMPARE(tile.line(), line("221,221,221", start, end));
}

void TestVoteOptionTile::countLine()
{
    Tile hidden;
    hidden.tile.setOptionData(option("o1", "A", 3, "33.5"), false, true, 12);
    QVERIFY(hidden.label("lblprogress")->isHidden());
    Tile shown;
    shown.tile.setOptionData(option("o1", "A", 3, "33.5"), true, false, 12);
    QVERIFY(!shown.label("lblprogress")->isHidden());
    // The share is shown as it was given: 3 of 12 would be 25, not 33.5.
    QCOMPARE(shown.label("lblprogress")->text(), QStringLiteral("3/12(33.5%)"));
}

void TestVoteOptionTile::countLineShownLater_data()
{
    QTest::addColumn<QString>("percentage");
    QTest::newRow("0") << "0";
    QTest::newRow("33.5") << "33.5";
    QTest::newRow("100") << "100";
}

void TestVoteOptionTile::countLineShownLater()
{
    // A tile painted with its count line hidden, as the grid shows it, and
    // given results afterwards looks as one that showed them from the start.
    QFETCH(QString, percentage);
    const VoteOptionItem item = option("o1", "A", 3, percentage);
    Tile later;
    later.tile.setOptionData(item, false, false, 12);
    // Painting once while the line is hidden is the point of the test: anything the tile or its
    // style settles at the first paint has to be renewed when the line appears.
    grab(&later.tile);
    later.tile.setOptionData(item, true, false, 12);
    Tile first;
    first.tile.setOptionData(item, true, false, 12);
    const QImage shown = grab(&first.tile);
    // Whole pictures are compared, so a difference anywhere in the tile counts, not just in the
    // line.
    QCOMPARE(grab(&later.tile), shown);
    // The line's left end is filled unless the share is 0.
    QLabel *line = first.label("lblprogress");
    // Samples two pixels from the line's left end at half its height, mapped to the tile because
    // the grabbed picture is in tile coordinates. At share 0 the colour ends after 0.001 of the
    // width, so the tile's own grey shows there.
    const QColor ground = shown.pixelColor(line->mapTo(&first.tile, QPoint(2, line->height() / 2)));
    QVERIFY2(near(ground, percentage == "0" ? QColor(244, 244, 244) : QColor(221, 221, 221)),
             qPrintable(ground.name()));
}

void TestVoteOptionTile::title()
{
    // The widths are measured with this font, so it has to be the one the tile uses to shorten its
    // titles; otherwise the two limits below mean nothing.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    Tile tile;
    // Eight pixels are left free on either side or 16 in total: a label 142 wide leaves 126 for
    // the text.
    const int room = tile.label("lblInfo")->width() - 16;
    QCOMPARE(room, 126);

    tile.tile.setOptionData(option("o1", "<b>x</b>"), false, true, 1);
    // A short title arrives unchanged, and its tags are shown as characters because the label is
    // set to plain text.
    QCOMPARE(tile.label("lblInfo")->text(), QStringLiteral("<b>x</b>"));
    QCOMPARE(tile.label("lblInfo")->textFormat(), Qt::PlainText);

    const QString longTitle = QStringLiteral("A very long option title that cannot fit the tile");
    tile.tile.setOptionData(option("o1", longTitle), false, true, 1);
    const QString shown = tile.label("lblInfo")->text();
    QVERIFY(shown.endsWith(QLatin1String("...")));
    // Without the three dots, what is left has to be the beginning of the title.
    QVERIFY(longTitle.startsWith(shown.chopped(3)));
    QVERIFY(metrics.horizontalAdvance(shown) <= room);
    // One more character would not have fitted.
    QVERIFY(metrics.horizontalAdvance(longTitle.left(shown.size() - 2) + QStringLiteral("..."))
            > room);
}

void TestVoteOptionTile::checkButton_data()
{
    QTest::addColumn<bool>("canVote");
    QTest::newRow("voting") << true;
    QTest::newRow("closed") << false;
}

void TestVoteOptionTile::checkButton()
{
    QFETCH(bool, canVote);
    Tile tile;
    tile.tile.setOptionData(option("o4", "A", 1, "10"), false, canVote, 3);
    tile.tile.show();
    QSignalSpy selects(&tile.tile, &VotePicItemWidget::signal_OptionSelect);
    EventCounter reached(QEvent::MouseButtonPress);
    // A press the check button did not accept would be passed on to its parents and reach the
    // tile, where this counter sees it.
    tile.tile.installEventFilter(&reached);
    const QString lineBefore = tile.line();

    // The press alone has to send the signal; no release follows.
    QTest::mousePress(tile.part("btnWidget"), Qt::LeftButton);
    QCOMPARE(reached.count, 0); // consumed either way
    QCOMPARE(selects.size(), canVote ? 1 : 0);
    if (canVote) {
        QCOMPARE(selects.first().first().toString(), QStringLiteral("o4"));
        // While voting, the tile takes on the chosen look at once, green with the frame, although
        // it is not yet chosen.
        QCOMPARE(tile.tile.styleSheet(), QString::fromLatin1(kGreen) + frameSheet());
        QCOMPARE(tile.line(), lineBefore); // the line waits for the grid
    } else {
        QCOMPARE(tile.tile.styleSheet(), QString::fromLatin1(kIdle));
    }
    // The press only reports the option's id; whoever receives the signal decides and calls
    // setSelected().
    QVERIFY(!tile.tile.isSelected());
}

void TestVoteOptionTile::leaveChosen()
{
    Tile tile;
    // Chosen through the option data, so this also covers a tile that never had setSelected()
    // called.
    tile.tile.setOptionData(option("o1", "A", 1, "10", true), false, true, 3);
    tile.send(&tile.tile, QEvent::Enter);
    tile.send(&tile.tile, QEvent::Leave);
    // Leave must not take the green and the frame from a chosen tile, unlike in looks(), where the
    // tile is no longer chosen by then.
    QCOMPARE(tile.tile.styleSheet(), QString::fromLatin1(kGreen) + frameSheet());
    QCOMPARE(tile.mark(), iconMark("keim_ic_vote_pressed.png"));
}

void TestVoteOptionTile::markUnderPointer_data()
{
    QTest::addColumn<bool>("canVote");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("hover");
    // The hover mark appears whether or not voting is open; only the theme changes which picture
    // is used.
    QTest::newRow("voting") << true << "ThemeGreen"
                            << "keim_ic_vote_hover.png";
    QTest::newRow("closed") << false << "ThemeGreen"
                            << "keim_ic_vote_hover.png";
    QTest::newRow("blue") << true << "ThemeBlue"
                          << "keim_ic_vote_hover02.png";
}

void TestVoteOptionTile::markUnderPointer()
{
    QFETCH(bool, canVote);
    QFETCH(QString, theme);
    QFETCH(QString, hover);
    // Set before the tile is made, so that its marks are loaded for this theme from the start.
    m_bed->useTheme(theme);
    Tile tile;
    tile.tile.setOptionData(option("o1", "A"), false, canVote, 3);
    tile.send(tile.part("backWidget"), QEvent::Enter);
    QCOMPARE(tile.mark(), iconMark(hover));
    tile.send(tile.part("backWidget"), QEvent::Leave);
    // The normal mark is the same file under both themes; the hover and pressed marks have a 02
    // version for the blue one.
    QCOMPARE(tile.mark(), iconMark("keim_ic_vote_normal.png"));
    // A chosen tile keeps its mark.
    tile.tile.setSelected(true);
    // With the tile chosen, Enter on backWidget must leave the pressed mark instead of showing the
    // hover one.
    tile.send(tile.part("backWidget"), QEvent::Enter);
    QCOMPARE(tile.mark(),
             iconMark(theme == QLatin1String("ThemeBlue") ? "keim_ic_vote_pressed02.png"
                                                          : "keim_ic_vote_pressed.png"));
}

void TestVoteOptionTile::contextMenu_data()
{
    // Apart from "picture", the names are the object names of child widgets and are looked up as
    // they stand.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("opens");
    QTest::newRow("picture") << "picture" << true;
    QTest::newRow("check mark") << "lblbtn" << false;
    QTest::newRow("title") << "lblInfo" << false;
    QTest::newRow("count line") << "lblprogress" << false;
}

void TestVoteOptionTile::contextMenu()
{
    QFETCH(QString, where);
    QFETCH(bool, opens);
    Tile tile;
    // Results are on, because the count line has to be visible for the pointer to be over it.
    tile.tile.setOptionData(option("o1", "A", 1, "10"), true, true, 3);
    tile.tile.show();
    QPoint position;
    if (where == QLatin1String("picture"))
        position = tile.part("widget")->mapTo(&tile.tile, QPoint(20, 100));
    else
        position
            = tile.part(where.toLatin1().constData())
                  ->mapTo(&tile.tile, tile.part(where.toLatin1().constData())->rect().center());
    // Counts the menus that opened. Closing one on the tick that finds it keeps it from being
    // counted again on the next.
    int shown = 0;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            ++shown;
            menu->close();
        }
    });
    // Has to run before the event is sent, since an open menu holds up sendEvent() until something
    // closes it.
    closer.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, tile.tile.mapToGlobal(position));
    QCoreApplication::sendEvent(&tile.tile, &event);
    // Allows about five more ticks, so a menu that opened late would also be counted in the rows
    // that expect none.
    QTest::qWait(50);
    QCOMPARE(shown, opens ? 1 : 0);
}

void TestVoteOptionTile::saveAs_data()
{
    // An empty value means that no folder has been remembered, and the dialog must then start on
    // the desktop.
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QString>("answerName");
    // Besides the values named here, "png" stands for a file written in PNG format.
    QTest::addColumn<QString>("written"); // "copy", "jpeg" or "" (nothing)
    QTest::addColumn<QByteArray>("gif"); // the picture's bytes for a GIF
    // Not even a picture: copied as is.
    const QByteArray junk = QByteArray("GIF89a") + QByteArray(40, '\x01');
    // A real one-pixel GIF89a, which Qt decodes: copied all the same, also
    // under a name of another format.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f904010000"
                                               "00002c00000000010001000002024401003b");
    QTest::newRow("gif copied, desktop") << ""
                                         << "moving.gif"
                                         << "saved.gif"
                                         << "copy" << junk;
    QTest::newRow("decodable gif copied") << "folder"
                                          << "real.gif"
                                          << "saved.gif"
                                          << "copy" << gif;
    QTest::newRow("decodable gif under a png name") << "folder"
                                                    << "real.gif"
                                                    << "saved.png"
                                                    << "copy" << gif;
    // The name the user gives decides the format: a cached PNG saved as .jpg has to come out as a
    // real JPEG. GIFs are the exception and keep their bytes.
    QTest::newRow("png as jpeg") << "folder"
                                 << "still.png"
                                 << "saved.jpg"
                                 << "jpeg" << QByteArray();
    // The remembered path is stored with a backslash and must be proposed with forward slashes.
    QTest::newRow("backslashes") << "back\\slash"
                                 << "still.png"
                                 << "saved.png"
                                 << "png" << QByteArray();
    // Nothing is put into the cache, so no file may appear under the chosen name either.
    QTest::newRow("missing picture") << "folder"
                                     << "absent.png"
                                     << "saved.png"
                                     << "" << QByteArray();
}

void TestVoteOptionTile::saveAs()
{
    QFETCH(QString, remembered);
    QFETCH(QString, objectId);
    QFETCH(QString, answerName);
    QFETCH(QString, written);
    QFETCH(QByteArray, gif);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The desktop folder may not exist where the tests run.
    QDir().mkpath(desktop);
    QString folder = desktop;
    if (!remembered.isEmpty()) {
        const QString stored = m_bed->userDir() + QLatin1Char('/') + remembered;
        // replace() changes the string it is called on, so it works on a copy; stored keeps its
        // backslashes for the settings file.
        folder = QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
        QDir().mkpath(folder);
        // The folder has to be in the settings before the save starts, as the dialog's proposal is
        // built from it.
        CommonFun::setConfigValuesSync(
            m_bed->userDir() + QStringLiteral("/newConfig.ini"),
            { { QStringLiteral("/defaulOpenPath/savePicPath"), stored } }, 1);
    }
    QByteArray bytes;
    QString picture;
    if (objectId.endsWith(QLatin1String(".gif"))) {
        bytes = gif;
        picture = m_bed->cacheBytes(objectId, bytes);
        // Makes sure Qt can really decode this one; otherwise the copy could be explained by a
        // failed decoding, as with the junk bytes.
        if (objectId == QLatin1String("real.gif"))
            QVERIFY(!QImage::fromData(bytes, "GIF").isNull());
    } else if (written.isEmpty()) {
        // Only the path is worked out, and no file is made. The tile still has to report this path
        // and not the placeholder.
        picture = VoteOptionPicture::cachePath(objectId);
    } else {
        picture = m_bed->cachePicture(objectId, testPicture(142, 142));
    }
    Tile tile;
    tile.tile.setOptionData(option("o1", "A", 1, "10", false, objectId), false, true, 3);
    QCOMPARE(tile.tile.pictureFile(), picture);

    // The answer goes to a folder other than the proposed one, so the check at the end can tell
    // that the remembered folder has changed.
    const QString target = m_bed->userDir() + QStringLiteral("/chosen/") + answerName;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString proposed;
    QString caption;
    QStringList filters;
    // Must exist before the action is triggered, because the dialog holds up the call until it is
    // answered. What the dialog proposes is read first, since choose() replaces the selected file.
    DialogCloser closer([&](QFileDialog *dialog) {
        proposed = dialog->selectedFiles().value(0);
        caption = dialog->windowTitle();
        filters = dialog->nameFilters();
        DialogCloser::choose(dialog, target);
    });
    tile.action(1)->trigger();
    QCOMPARE(closer.seen(), 1);
    // The proposed name takes the ending of the cached picture, not that of the user's answer: for
    // real.gif it ends in .gif even in the row that saves as .png.
    const QString suffix = QFileInfo(picture).suffix();
    QCOMPARE(proposed,
             folder + QLatin1Char('/') + VotePicItemWidget::tr("lumexPhoto")
                 + QStringLiteral("20260304050607089.") + suffix);
    QCOMPARE(caption, VotePicItemWidget::tr("saveas"));
    QCOMPARE(filters.join(";;"), CommonFun::getImageFileFilter(suffix));

    QFile saved(target);
    if (written.isEmpty()) {
        QVERIFY(!saved.exists());
    } else if (written == QLatin1String("copy")) {
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), bytes);
    } else {
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Four bytes are enough to tell the formats apart: a JPEG begins with ff d8, a PNG with 89
        // and the letters PNG. Both tests run in both cases, so the other format has to be absent
        // as well.
        const QByteArray head = saved.read(4);
        QCOMPARE(head.startsWith("\xff\xd8"), written == QLatin1String("jpeg"));
        QCOMPARE(head.startsWith("\x89PNG"), written == QLatin1String("png"));
    }
    // The answer's folder is remembered for the next time.
    QTRY_COMPARE(UserConfig::getDefaulOpenPathSavePicPath(), QFileInfo(target).absolutePath());
}

void TestVoteOptionTile::saveCancelled()
{
    // A folder remembered earlier, which a cancelled dialog must leave both unchanged and empty.
    const QString stored = m_bed->userDir() + QStringLiteral("/kept");
    QDir().mkpath(stored);
    CommonFun::setConfigValuesSync(m_bed->userDir() + QStringLiteral("/newConfig.ini"),
                                   { { QStringLiteral("/defaulOpenPath/savePicPath"), stored } },
                                   1);
    const QString picture = m_bed->cachePicture(QStringLiteral("still.png"), testPicture(142, 142));
    Tile tile;
    tile.tile.setOptionData(option("o1", "A", 1, "10", false, "still.png"), false, true, 3);
    DialogCloser closer([](QFileDialog *dialog) { dialog->reject(); });
    tile.action(1)->trigger();
    QCOMPARE(closer.seen(), 1);
    // The setting may be written with a delay, which is why saveAs() polls for it. Waiting here
    // gives an unwanted change time to show.
    QTest::qWait(50);
    QCOMPARE(UserConfig::getDefaulOpenPathSavePicPath(), stored);
    QCOMPARE(QDir(stored).entryList(QDir::Files), QStringList());
    // Cancelling must not touch the cached picture.
    QVERIFY(QFileInfo::exists(picture));
}

void TestVoteOptionTile::saveWhileDeleted_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("cancelled") << false;
    QTest::newRow("file chosen") << true;
}

// The grid deletes its tiles when a vote result arrives, also while a tile's
// save dialog runs; the picture the user chose is saved all the same.
void TestVoteOptionTile::saveWhileDeleted()
{
    QFETCH(bool, chosen);
    m_bed->cachePicture(QStringLiteral("still.png"), testPicture(142, 142));
    // On the heap and without an owner: the deleter destroys it while the dialog is open, which a
    // tile on the stack would not survive.
    auto *tile = new VotePicItemWidget;
    // Becomes null by itself when the tile is destroyed, so it can be asked afterwards where the
    // bare pointer cannot.
    QPointer<VotePicItemWidget> alive(tile);
    tile->setOptionData(option("o1", "A", 1, "10", false, "still.png"), false, true, 3);
    QAction *saveAs = menuAction(tile, 1);
    QVERIFY(saveAs);
    const QString target = m_bed->userDir() + QStringLiteral("/chosen/saved.png");
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Deletes the tile while the file dialog is open and has the lambda answer the dialog, so the
    // save has to finish without its tile.
    ModalOwnerDeleter deleter(tile, ModalWatcher::FileDialogs, [&](QWidget *window) {
        auto *dialog = static_cast<QFileDialog *>(window);
        // If the file cannot be chosen, the dialog is rejected as well, so that it cannot stay
        // open and hold up the test.
        if (!chosen || !DialogCloser::choose(dialog, target))
            dialog->reject();
    });
    // The tile is gone when this call returns; nothing after it may use tile.
    tile->slot_menuClick(saveAs);
    QCOMPARE(deleter.seen(), 1);
    QVERIFY(alive.isNull());
    QFile saved(target);
    // Opening for reading fails when the file does not exist, so one comparison covers both rows:
    // saved if chosen, absent if cancelled.
    QCOMPARE(saved.open(QIODevice::ReadOnly), chosen);
    if (chosen)
        QVERIFY(saved.read(4).startsWith("\x89PNG"));
}

// A save that cannot be written leaves the file the user chose to replace.
void TestVoteOptionTile::failedSaveKeepsFile()
{
    // A picture path that exists but is no readable file.
    const QString picture = VoteOptionPicture::cachePath(QStringLiteral("broken.png"));
    // Makes a folder called broken.png: the path exists, so the tile accepts it as its picture,
    // but it cannot be read as a file.
    QVERIFY(QDir().mkpath(picture));
    Tile tile;
    tile.tile.setOptionData(option("o1", "A", 1, "10", false, "broken.png"), false, true, 3);
    QCOMPARE(tile.tile.pictureFile(), picture);
    const QString target = m_bed->userDir() + QStringLiteral("/chosen/mine.png");
    QDir().mkpath(QFileInfo(target).absolutePath());
    {
        // The inner block closes the file at its end, so the text is on disk and the handle
        // released before the save begins.
        QFile mine(target);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own file");
    }
    DialogCloser closer([&](QFileDialog *dialog) { DialogCloser::choose(dialog, target); });
    // Qt's dialog asks before replacing a file: the user says yes.
    ModalWatcher replace(ModalWatcher::Dialogs, [](QWidget *window) {
        // The watcher is set for dialogs in general, so only a message box is answered and other
        // dialogs are passed over.
        if (auto *box = qobject_cast<QMessageBox *>(window))
            box->button(QMessageBox::Yes)->click();
    });
    tile.action(1)->trigger();
    QCOMPARE(closer.seen(), 1);
    QFile mine(target);
    QVERIFY(mine.open(QIODevice::ReadOnly));
    // Compares the whole content: the user agreed to the replacement, but a file emptied or
    // removed before the failed write would be found out here.
    QCOMPARE(mine.readAll(), QByteArray("the user's own file"));
}

void TestVoteOptionTile::view()
{
    const QString picture = m_bed->cachePicture(QStringLiteral("seen.png"), testPicture(142, 142));
    // Started before the viewer is asked for, so that both requests can be collected by the bed.
    m_bed->startBus();
    Tile tile;
    tile.tile.setOptionData(option("o1", "A", 1, "10", false, "seen.png"), false, true, 3);
    // Each action() call opens and closes the menu again, and the two indexes used throughout are
    // tied to their texts here: 0 views, 1 saves.
    QCOMPARE(tile.action(0)->text(), VotePicItemWidget::tr("lookupOriginalPic"));
    QCOMPARE(tile.action(1)->text(), VotePicItemWidget::tr("saveas"));
    tile.action(0)->trigger();
    tile.tile.show();
    // The second way to the viewer: with the menu action before it, two requests are expected in
    // total.
    QTest::mouseDClick(tile.part("widget"), Qt::LeftButton, {}, QPoint(20, 100));
    // Delivers what is still posted, so both requests have arrived when they are counted.
    QCoreApplication::sendPostedEvents();
    const auto requests = m_bed->viewerRequests();
    QCOMPARE(requests.size(), 2);
    // Both ways must ask for the same file, with a list that holds only that picture.
    for (const auto &request : requests) {
        QCOMPARE(request.first, picture);
        QCOMPARE(request.second, QStringList { picture });
    }
}

// The tiles are widgets and need a QApplication. The moc output comes last because it needs the
// full class declared above in this same source file.
TOVANE_TEST_MAIN(TestVoteOptionTile, QApplication)
#include "tst_vote_option_tile.moc"
