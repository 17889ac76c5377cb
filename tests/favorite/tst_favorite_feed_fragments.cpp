// The fragments of the favourited feed post page: the picture grid (rows of
// three, thumbnail before full size before the loading picture, a missing
// picture queued once), the praise names (twenty at most, "等" past twenty,
// a vCard request for a praiser without name), the folding of a long text
// (widths by what the HTML shows, escapes kept and never cut) and the
// template reader.
#include "favoritelisttestkit.h"
#include "feed/favoritedynamicmanager.h"
#include "feedtestkit.h"
#include "testmain.h"

#include <QTimer>

using namespace FeedTestKit;

// Calls the HTML-building methods of the feed manager directly and compares the returned markup as
// text. Each case, and each data row of a case, gets its own FeedBed from init(), so the picture
// folder, the pending picture queue and the recorded vCard requests start empty; cleanup() drops
// the bed again. Expected strings are written out to the last blank and quote, so a change of the
// manager's markup has to be repeated here.
class TestFavoriteFeedFragments : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pictureRows();
    void pictureSources_data();
    void pictureSources();
    void missingPictureQueuedOnce();
    void hostilePictureNames();
    void praiseNames();
    void praiseMore_data();
    void praiseMore();
    void praiseWithoutName();
    void praiseValuesEscaped();
    void splitContent_data();
    void splitContent();
    void missingTemplateReadsEmpty();

private:
    QStringList split(const QString &content) const;

    // Owns the manager under test. Pointers taken from it, such as the timers, are valid only
    // until cleanup() resets it.
    std::unique_ptr<FeedBed> m_bed;
};

void TestFavoriteFeedFragments::init()
{
    // QtTest does not run the case when init() fails, so the cases use m_bed without checking it.
    m_bed = std::make_unique<FeedBed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
}

void TestFavoriteFeedFragments::cleanup()
{
    m_bed.reset();
}

// Reaches splitContent by name through the meta-object, because it is a protected slot and cannot
// be called from here.
QStringList TestFavoriteFeedFragments::split(const QString &content) const
{
    QStringList parts;
    const bool invoked
        = QMetaObject::invokeMethod(m_bed->manager(), "splitContent", Qt::DirectConnection,
                                    Q_RETURN_ARG(QStringList, parts), Q_ARG(QString, content));
    // A failed call gives a list of one entry, which then fails the size check of two in
    // splitContent(). QVERIFY cannot be used in this method: it leaves with a plain return, and
    // this method returns a value.
    return invoked ? parts : QStringList { QStringLiteral("not invoked") };
}

// Seven pictures fill two rows and start a third. The break comes after every third entry, so
// splitting at the breaks gives 3, 3 and 1 pictures.
void TestFavoriteFeedFragments::pictureRows()
{
    const QString dir = m_bed->base().dynamicDir();
    QStringList names;
    // The files are written first, so that each name is found on disk and none reaches the
    // download queue; the last check of the case relies on this.
    for (int i = 1; i <= 7; ++i) {
        names << QStringLiteral("row%1.png").arg(i);
        FeedTestKit::writePicture(dir + names.last());
    }
    const QStringList rows = m_bed->manager()->pictureBoxHtml(names).split(QStringLiteral("<br>"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).count(QStringLiteral("<img")), 3);
    QCOMPARE(rows.at(1).count(QStringLiteral("<img")), 3);
    QCOMPARE(rows.at(2).count(QStringLiteral("<img")), 1);
    QVERIFY(rows.at(2).contains(QStringLiteral("id = 'row7.png'")));

    // An empty entry counts for the rows but shows nothing; a name that is
    // only an extension is skipped.
    const QString two = m_bed->manager()->pictureBoxHtml(
        { QString(), QStringLiteral("row1.png"), QStringLiteral("row2.png") });
    // The empty entry takes the first place of the row, so row1 and row2 are the second and third
    // entries and the row closes with a break although it shows two pictures.
    QCOMPARE(two.count(QStringLiteral("<img")), 2);
    QVERIFY(two.endsWith(QStringLiteral("<br>")));
    QCOMPARE(m_bed->manager()->pictureBoxHtml({ QStringLiteral(".x") }), QString());
    QCOMPARE(m_bed->manager()->pictureBoxHtml({}), QString());
    QVERIFY(m_bed->manager()->pendingPictures().isEmpty());
}

void TestFavoriteFeedFragments::pictureSources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("present"); // files in the post picture folder
    QTest::addColumn<QString>("source"); // relative to that folder, or the loading picture

    // With both files present the thumbnail must win; the next row has the full size alone and
    // falls back to it.
    QTest::newRow("thumbnail") << "abc" << QStringList { "abc.jpg.256x256.jpg", "abc.jpg" }
                               << "abc.jpg.256x256.jpg";
    QTest::newRow("full size") << "abc" << QStringList { "abc.jpg" } << "abc.jpg";
    // The thumbnail's file name is the full name plus the size and the extension once more: p.png
    // gives p.png.256x256.png. A name without extension is given ".jpg" first, so abc gives
    // abc.jpg.256x256.jpg.
    QTest::newRow("extension, thumbnail")
        << "p.png" << QStringList { "p.png.256x256.png" } << "p.png.256x256.png";
    QTest::newRow("extension, full size") << "p.png" << QStringList { "p.png" } << "p.png";
    QTest::newRow("neither") << "gone" << QStringList() << "./images/loading.gif";
}

void TestFavoriteFeedFragments::pictureSources()
{
    QFETCH(QString, name);
    QFETCH(QStringList, present);
    QFETCH(QString, source);

    const QString dir = m_bed->base().dynamicDir();
    for (const QString &file : present)
        FeedTestKit::writePicture(dir + file);
    // The loading picture stays a relative path, while files of the post folder are expected as
    // file URLs with the whole path.
    const QString expected = source.startsWith(QLatin1String("./"))
        ? source
        : QStringLiteral("file:///") + dir + source;
    QCOMPARE(m_bed->manager()->pictureBoxHtml({ name }),
             QStringLiteral("<img style='margin-top:5px;margin-right:5px;width:80px;height:80px' "
                            "id = '%1' src='%2' onload=\"javascript:loadPic(this);\" />")
                 .arg(name, expected));
    // A name is queued only when neither file exists. A full-size file without its thumbnail is
    // enough to keep it out of the queue.
    QCOMPARE(m_bed->manager()->pendingPictures().contains(name), present.isEmpty());
}

// Building the same post again must not queue its pictures again: three builds of two missing
// names leave two entries, in the order of the names.
void TestFavoriteFeedFragments::missingPictureQueuedOnce()
{
    auto *timer = m_bed->manager()->findChild<QTimer *>(QStringLiteral("pictureTimer"));
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    for (int build = 0; build < 3; ++build)
        m_bed->manager()->pictureBoxHtml({ QStringLiteral("m1"), QStringLiteral("m2") });
    QCOMPARE(m_bed->manager()->pendingPictures(), QStringList({ "m1", "m2" }));
    QVERIFY(timer->isActive());
    // With the timer stopped, no tick can take a name off the queue and start a download while the
    // bed is being torn down.
    timer->stop();
}

// Names holding quotes, tags or parent folders still give one picture each, but their characters
// are escaped before they enter the single-quoted attributes.
void TestFavoriteFeedFragments::hostilePictureNames()
{
    const QString html = m_bed->manager()->pictureBoxHtml(
        { QStringLiteral("a'><script>x</script>"), QStringLiteral("../../evil") });
    QVERIFY(!html.contains(QStringLiteral("<script>")));
    // The apostrophe must become a character reference, since a bare one would end the id
    // attribute early.
    QVERIFY(html.contains(QStringLiteral("id = 'a&#39;&gt;&lt;script&gt;x&lt;/script&gt;'")));
    QCOMPARE(html.count(QStringLiteral("<img")), 2);
    // Queued by name; the files they will become stay in the folder.
    QCOMPARE(m_bed->manager()->pendingPictures().size(), 2);
    m_bed->manager()->findChild<QTimer *>(QStringLiteral("pictureTimer"))->stop();
}

// Twenty-five praisers, of whom the first twenty are shown in list order behind the icon.
void TestFavoriteFeedFragments::praiseNames()
{
    QList<DynamicPraiseData> praises;
    for (int i = 1; i <= 25; ++i) {
        DynamicPraiseData praise;
        praise.uid = QStringLiteral("p%1").arg(i);
        praise.nick = QStringLiteral("N%1").arg(i);
        praises << praise;
    }
    const QString icon = QStringLiteral(
        "<span style='color:#27c241;width: 20px;height: 30px;font-family:\"tovaneimiconfont\";"
        "font-size:14px;line-height: 30px;text-align:center' >&#xe630; </span>");
    const QString more = QStringLiteral("<span style='color:#27c241;font-size:14px'>等</span>");

    const QString many = m_bed->manager()->praiseListHtml(praises, 25);
    QVERIFY(many.startsWith(icon));
    QCOMPARE(many.count(QStringLiteral("<a ")), 20);
    // Separators stand between names only: 20 names need 19, and none comes before the closing
    // "等".
    QCOMPARE(many.count(QStringLiteral("、")), 19);
    QVERIFY(many.endsWith(QStringLiteral("N20</a>") + more));
    QVERIFY(!many.contains(QStringLiteral("N21")));
    QVERIFY(many.contains(QStringLiteral(
        "<a id='p1' onfocus='this.blur()' name='nickname_p1' href='dynamic://firendlink//p1|N1' "
        "style='color:#27c241;'>N1</a>、")));

    // At exactly twenty names and a total of twenty, the list ends with the last name.
    const QString twenty = m_bed->manager()->praiseListHtml(praises.mid(0, 20), 20);
    QVERIFY(twenty.startsWith(icon));
    QVERIFY(!twenty.contains(QStringLiteral("等")));
    // Without praisers the result is empty, icon and "等" included, even though the total says 5.
    QCOMPARE(m_bed->manager()->praiseListHtml({}, 5), QString());
    // Each praiser here has a usable nick, so no request may have gone out.
    QVERIFY(m_bed->vcardRequests().isEmpty());
}

void TestFavoriteFeedFragments::praiseMore_data()
{
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("more");
    QTest::newRow("20 of 20") << 20 << 20 << false;
    QTest::newRow("20 of 21") << 20 << 21 << true;
    QTest::newRow("21 of 21") << 21 << 21 << true;
    QTest::newRow("3 of 21") << 3 << 21 << true;
    // The total decides, not the list: 21 praisers are cut to 20 names, yet a total of 20 adds no
    // "等".
    QTest::newRow("21 listed, total 20") << 21 << 20 << false;
}

// "等" follows the names from a total of 21 on, whatever the list holds.
void TestFavoriteFeedFragments::praiseMore()
{
    QFETCH(int, listed);
    QFETCH(int, total);
    QFETCH(bool, more);
    QList<DynamicPraiseData> praises;
    for (int i = 1; i <= listed; ++i) {
        DynamicPraiseData praise;
        praise.uid = QStringLiteral("p%1").arg(i);
        praise.nick = QStringLiteral("N%1").arg(i);
        praises << praise;
    }
    const QString html = m_bed->manager()->praiseListHtml(praises, total);
    QCOMPARE(html.count(QStringLiteral("<a ")), qMin(listed, 20));
    // The text must end with the last name shown, so a wrongly added "等" fails the rows that
    // expect none. With 3 listed of 21 the end is N3 followed by "等".
    QString tail = QStringLiteral("N%1</a>").arg(qMin(listed, 20));
    if (more)
        tail += QStringLiteral("<span style='color:#27c241;font-size:14px'>等</span>");
    QVERIFY2(html.endsWith(tail), qPrintable(html.right(80)));
}

// Two kinds of nick count as missing: the text "null" and a nick equal to the uid. The name is
// still shown as it came, and a vCard request goes out for each such praiser.
void TestFavoriteFeedFragments::praiseWithoutName()
{
    DynamicPraiseData unnamed;
    unnamed.uid = kLi;
    unnamed.nick = QStringLiteral("null");
    DynamicPraiseData selfNamed;
    selfNamed.uid = QStringLiteral("x9");
    selfNamed.nick = QStringLiteral("x9");
    // The second build must raise the count from 2 to 4. These requests are not held back after
    // the first one, unlike those queued by getHeadUrl().
    for (int build = 1; build <= 2; ++build) {
        const QString html = m_bed->manager()->praiseListHtml({ unnamed, selfNamed }, 2);
        QVERIFY(
            html.contains(QStringLiteral("name='nickname_li' href='dynamic://firendlink//li|null'"
                                         " style='color:#27c241;'>null</a>")));
        // Every build asks again, each with the contact's known version.
        QTRY_COMPARE(m_bed->vcardRequests().size(), 2 * build);
    }
    const auto requests = m_bed->vcardRequests();
    QCOMPARE(requests.at(0).first, QStringList { kLi });
    // The contact li is known with version 7; x9 is not known, and its request carries -1.
    QCOMPARE(requests.at(0).second, QStringList { "7" });
    QCOMPARE(requests.at(1).first, QStringList { "x9" });
    QCOMPARE(requests.at(1).second, QStringList { "-1" });
}

// The uid lands in the id, name and href attributes and the nick in the href as well, so both have
// to be escaped in each place.
void TestFavoriteFeedFragments::praiseValuesEscaped()
{
    DynamicPraiseData praise;
    praise.uid = QStringLiteral("a'b");
    praise.nick = QStringLiteral("<script>\"x\"</script>");
    const QString html = m_bed->manager()->praiseListHtml({ praise }, 1);
    QVERIFY(!html.contains(QStringLiteral("<script>")));
    QVERIFY(
        html.contains(QStringLiteral("<a id='a&#39;b' onfocus='this.blur()' name='nickname_a&#39;b'"
                                     " href='dynamic://firendlink//a&#39;b|&lt;script&gt;&quot;x"
                                     "&quot;&lt;/script&gt;'")));
}

// The expectations fit a budget of 548 units: a narrow character counts 1, a wide one 2, a line
// break 94. Text without any element is cut by characters instead, at 274, whatever their width.
void TestFavoriteFeedFragments::splitContent_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("preview");

    const QString cjk300(300, QChar(0x4E2D));
    const QString link = QStringLiteral("<a href='web://urllink//x'>%1</a>");
    const QString smile = QStringLiteral("<img src='Emotion/smile.png' />");
    const QString lion = QStringLiteral("<img src='Emotion/kelion/roar.png' />");

    QTest::newRow("short text whole") << "hello<br>world"
                                      << "hello<br>world";
    QTest::newRow("no element: 274 characters") << QString(300, 'a') << QString(274, 'a');
    QTest::newRow("no element, wide: 274 characters") << cjk300 << cjk300.left(274);
    // The element lies beyond the budget, which 274 wide characters use up exactly: 274 x 2 = 548.
    QTest::newRow("element after 300 CJK") << cjk300 + "<br>x" << cjk300.left(274);
    // Five breaks take 470 units; a sixth would make 564 and pass 548.
    QTest::newRow("six line breaks: five kept")
        << QString("<br>").repeated(6) << QString("<br>").repeated(5);
    // The 500 narrow characters leave 48 units, so the link text is cut to 48 and the closing tag
    // is kept. The "z" behind it is lost.
    QTest::newRow("link straddling the budget") << QString(500, 'a') + link.arg(QString(100, 'b'))
            + "z" << QString(500, 'a') + link.arg(QString(48, 'b'));
    // After a line break a link that does not fit is dropped, not cut.
    QTest::newRow("link straddling the budget after a line break")
        << "<br>" + QString(400, 'a') + link.arg(QString(100, 'b')) + "z"
        << "<br>" + QString(400, 'a');
    // Used so far: 1 + 94 + 1 + 400 = 496. The remaining 52 units cannot hold the 100 of the
    // second link, which goes as a whole; the earlier, short link stays.
    QTest::newRow("link straddling after a line break and a link")
        << "x<br>" + link.arg("c") + QString(400, 'a') + link.arg(QString(100, 'b'))
        << "x<br>" + link.arg("c") + QString(400, 'a');
    // Eight units are left after 540, room for four wide characters of the link text.
    QTest::newRow("link cut by wide text")
        << QString(540, 'a') + link.arg(QString(10, QChar(0x4E2D)))
        << QString(540, 'a') + link.arg(QString(4, QChar(0x4E2D)));
    // After 540 and the picture's 6 units there is room for two more characters.
    QTest::newRow("picture counts 6")
        << QString(540, 'a') + smile + QString(10, 'c') << QString(540, 'a') + smile + "cc";
    // The 12 units would reach 552, so the picture is dropped, and the text behind it is not moved
    // up into the free space.
    QTest::newRow("lion picture counts 12")
        << QString(540, 'a') + lion + QString(10, 'c') << QString(540, 'a');
    QTest::newRow("escapes kept, counted as one")
        << QString("&lt;").repeated(300) << QString("&lt;").repeated(274);
    // The first escape is the 274th character. The cut falls right behind it, so the whole escape
    // is kept and the "b" is lost.
    QTest::newRow("no cut inside an escape")
        << QString(273, 'a') + "&lt;b&amp;c" << QString(273, 'a') + "&lt;";
    // A break and 452 characters make 546; the two escapes fill the budget to 548 and the "x" no
    // longer fits.
    QTest::newRow("rest cut after an escape") << "<br>" + QString(452, 'a') + "&amp;&amp;x"
                                              << "<br>" + QString(452, 'a') + "&amp;&amp;";
}

// The first part is the shortened text, the second the full one. Both parts come back even when
// nothing was cut.
void TestFavoriteFeedFragments::splitContent()
{
    QFETCH(QString, content);
    QFETCH(QString, preview);
    const QStringList parts = split(content);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0), preview);
    QCOMPARE(parts.at(1), content);
}

// A template that cannot be found reads as an empty string. One that exists comes back unchanged,
// with its placeholder unfilled.
void TestFavoriteFeedFragments::missingTemplateReadsEmpty()
{
    QCOMPARE(m_bed->manager()->readTemplateFile(QStringLiteral("Resources/Html/none/Missing.html")),
             QString());
    const QString path = m_bed->base().userDir() + QStringLiteral("/t.html");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The character outside ASCII shows that the file is read as UTF-8, and the final line feed
    // that nothing is trimmed.
    file.write(QStringLiteral("<p>@ID@ 中</p>\n").toUtf8());
    file.close();
    QCOMPARE(m_bed->manager()->readTemplateFile(path), QStringLiteral("<p>@ID@ 中</p>\n"));
}

TOVANE_TEST_MAIN(TestFavoriteFeedFragments, QApplication)
#include "tst_favorite_feed_fragments.moc"
