/*
 * Checks how layout descriptions are read from a preset's folder, how streams are assigned to the
 * windows of a layout, and which rectangle a placed stream's source is told. Loading and the
 * rectangle are tested in child processes: the test writes description files into a case folder,
 * starts a child there and compares the facts it prints as a whole map. Placement runs in the test
 * process on layouts loaded once, because it needs no libobs source. The loaded descriptions are
 * shared by the whole process, so layouts::init() has to come before create_real_layout() can give
 * a layout with windows.
 */
#include "testmain.h"

#include "sdktestsupport.h"

#include "layout.h"
#include "layouts.h"
#include "rtcsource.h"
#include "streamentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <obs.h>

#include <cstdio>

using ravo::mixcore::create_real_layout;
using ravo::mixcore::layout;
using ravo::mixcore::layouts;
using ravo::mixcore::StreamMap;
using SdkTest::fact;
using SdkTest::facts;

using Files = QMap<QString, QByteArray>; // path under the working directory -> content
using Facts = QMap<QString, QString>;

// Loads the layouts of the preset given as argument from the working directory
// and prints every description as "key:wincnt:l,t,w,h;l,t,w,h..." lines, and
// the files skipped for their size, as the ERROR lines name them.
TOVANE_CHILD_CASE(load)
{
    SdkTest::captureLog();
    const bool loaded = layouts::init(args.value(0).toInt());
    QStringList skipped;
    for (const QString &line : SdkTest::capturedLog()) {
        // A captured line is the level number, a bar and the text, so 0 at the front marks an
        // error. The path is the third word between blanks, so the file names used in the cases
        // must hold no blank.
        if (line.startsWith(QLatin1String("0|")) && line.endsWith(QLatin1String(": skipped")))
            skipped << line.section(QLatin1Char(' '), 2, 2);
    }
    if (!skipped.isEmpty())
        fact("skipped", skipped.join(QLatin1Char(';')));
    if (!loaded) {
        fact("result", "false");
        return 0;
    }
    fact("result", "true");
    // The range runs past the rows' keys on both sides. Keys 8, 9 and 10 of the junk row lie
    // inside it, so a file accepted by mistake would show up as an extra fact.
    for (int key = -2; key <= 20; ++key) {
        // The layout is built before the key is looked up, so creation is also tried for negative
        // keys and for keys that have no description.
        const auto instance = create_real_layout(key, 1280, 720, 1280, 720, layout::Margins());
        if (!layouts::find(key))
            continue;
        QStringList windows;
        for (const auto &slot : instance->windowSlots())
            windows << QStringLiteral("%1,%2,%3,%4")
                           .arg(slot.left)
                           .arg(slot.top)
                           .arg(slot.width)
                           .arg(slot.height);
        fact(qPrintable(QStringLiteral("key%1").arg(key)), windows.join(QLatin1Char(';')));
    }
    return 0;
}

namespace {

const char *probeName(void *)
{
    return "layout probe";
}

void *probeCreate(obs_data_t *, obs_source_t *)
{
    // libobs takes a null return as a failed creation, so the address of a static serves as the
    // instance data. Nothing is allocated, which is why probeDestroy() has nothing to free.
    static int instance;
    return &instance;
}

void probeDestroy(void *) { }

} // namespace

// Places stream "a" (window given as argument) with the layout of type 4 of
// the 540P folder in the working directory, on a source of the stream library,
// and prints the rectangle written into the source's settings as
// "x,y,width,height".
TOVANE_CHILD_CASE(display)
{
    if (!obs_startup("en-US", nullptr, nullptr)) {
        fact("display", "obs_startup failed");
        return 0;
    }
    obs_source_info probe {};
    probe.id = "layout_probe";
    probe.type = OBS_SOURCE_TYPE_INPUT;
    probe.get_name = probeName;
    probe.create = probeCreate;
    probe.destroy = probeDestroy;
    obs_register_source(&probe);
    obs_source_t *source = obs_source_create_private("layout_probe", "a", nullptr);
    RtcSource rtc {};
    rtc.source = source;
    {
        // The inner block ends the layout and then the stream entries before the source is
        // released and libobs shut down, since the entry points at rtc and rtc at the source.
        StreamMap sources;
        auto entry = std::make_unique<StreamEntry>();
        entry->index = args.value(0).toInt();
        entry->sourceData = &rtc;
        sources.emplace("a", std::move(entry));
        layouts::init(0);
        const auto instance = create_real_layout(4, 960, 540, 960, 540, layout::Margins());
        fact("result", QString::number(instance->init(sources, sources)));
    }
    obs_data_t *settings = obs_source_get_settings(source);
    fact("display",
         QStringLiteral("%1,%2,%3,%4")
             .arg(obs_data_get_int(settings, "display_x"))
             .arg(obs_data_get_int(settings, "display_y"))
             .arg(obs_data_get_int(settings, "display_width"))
             .arg(obs_data_get_int(settings, "display_height")));
    obs_data_release(settings);
    obs_source_release(source);
    obs_shutdown();
    return 0;
}

class TestLayouts : public QObject
{
    Q_OBJECT

private slots:
    void loading_data();
    void loading();
    void placement_data();
    void placement();
    void displayRectangle_data();
    void displayRectangle();
};

namespace {

QByteArray window(int index, int left, int top, int width, int height)
{
    return QStringLiteral(R"({"index": %1, "left": %2, "top": %3, "width": %4, "height": %5})")
        .arg(index)
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .toUtf8();
}

// wincnt is written as given and not derived from sources, so a case can claim more windows than
// it describes, or a negative or huge number. The number in each pair becomes part of the member
// name: { 1, a } gives "source1".
QByteArray file(int key, int wincnt, const QList<QPair<int, QByteArray>> &sources)
{
    QByteArray json = QStringLiteral(R"({"title": "t", "name": "n", "key": %1, "wincnt": %2)")
                          .arg(key)
                          .arg(wincnt)
                          .toUtf8();
    for (const auto &source : sources)
        json += ", \"source" + QByteArray::number(source.first) + "\": " + source.second;
    return json + "}";
}

} // namespace

void TestLayouts::loading_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<Files>("files");
    QTest::addColumn<Facts>("expected");

    const QByteArray a = window(0, 10, 20, 300, 200);
    const QByteArray b = window(1, 400, 20, 300, 200);

    // The window sits in source1 but has index 0 and is expected in the first slot: the index
    // inside the object counts, not the number in its name. The second of the two counted windows
    // has no entry and stays 0,0,0,0.
    QTest::newRow("missing window is zeros")
        << 1 << Files { { "layouts/720P/three.json", file(3, 2, { { 1, a } }) } }
        << Facts { { "result", "true" }, { "key3", "10,20,300,200;0,0,0,0" } };
    QTest::newRow("first file by name wins a key")
        << 1
        << Files { { "layouts/720P/b.json", file(5, 1, { { 0, b } }) },
                   { "layouts/720P/a.json", file(5, 1, { { 0, a } }) } }
        << Facts { { "result", "true" }, { "key5", "10,20,300,200" } };
    // Both windows carry index 0, so source0 keeps the slot and 1,1,1,1 is ignored. The file is
    // read although its name has no extension.
    QTest::newRow("first window of an index stays")
        << 1
        << Files { { "layouts/720P/x", file(4, 2, { { 0, a }, { 1, window(0, 1, 1, 1, 1) } }) } }
        << Facts { { "result", "true" }, { "key4", "10,20,300,200;0,0,0,0" } };
    // Unparsable text, a file in a subfolder and window counts of -1 and 1000000000 add no layout
    // and no "skipped" fact, and they don't keep key 2 from being loaded.
    QTest::newRow("junk skipped")
        << 1
        << Files { { "layouts/720P/empty.json", QByteArray() },
                   { "layouts/720P/text.json", "not json at all" },
                   { "layouts/720P/sub/inner.json", file(8, 1, { { 0, a } }) },
                   { "layouts/720P/negative.json", file(9, -1, {}) },
                   { "layouts/720P/huge.json", file(10, 1000000000, {}) },
                   { "layouts/720P/good.json", file(2, 2, { { 0, a }, { 1, b } }) } }
        << Facts { { "result", "true" }, { "key2", "10,20,300,200;400,20,300,200" } };
    QTest::newRow("no valid file")
        << 1 << Files { { "layouts/720P/text.json", "[1, 2" } } << Facts { { "result", "false" } };
    // Valid layouts padded with blanks: only the size tells them apart.
    const QByteArray good = file(6, 1, { { 0, a } });
    // Blanks after the closing brace leave the JSON valid, so this content is exactly
    // kMaxFileBytes long and loads. One blank more, as in the next row, takes it over the bound.
    const QByteArray atBound = good + QByteArray(int(layouts::kMaxFileBytes) - good.size(), ' ');
    QTest::newRow("a file over the bound skipped with an ERROR line")
        << 1
        << Files { { "layouts/720P/big.json", atBound + ' ' },
                   { "layouts/720P/good.json", file(2, 2, { { 0, a }, { 1, b } }) } }
        << Facts { { "result", "true" },
                   { "skipped", "./layouts/720P/big.json" },
                   { "key2", "10,20,300,200;400,20,300,200" } };
    QTest::newRow("a file of the bound read")
        << 1 << Files { { "layouts/720P/edge.json", atBound } }
        << Facts { { "result", "true" }, { "key6", "10,20,300,200" } };
    QTest::newRow("no folder") << 1 << Files {} << Facts { { "result", "false" } };
    QTest::newRow("1080P from the working directory")
        << 2
        << Files { { "layouts/720P/a.json", file(1, 1, { { 0, a } }) },
                   { "layouts/1080P/a.json", file(7, 1, { { 0, window(0, 5, 6, 7, 8) } }) } }
        << Facts { { "result", "true" }, { "key7", "5,6,7,8" } };
    // The cases use preset 0 with 540P, 1 with 720P and 2 with 1080P. Preset 3 makes init() return
    // false even though a valid file lies in 720P.
    QTest::newRow("bad preset") << 3
                                << Files { { "layouts/720P/a.json", file(1, 1, { { 0, a } }) } }
                                << Facts { { "result", "false" } };
}

void TestLayouts::loading()
{
    QFETCH(int, resolution);
    QFETCH(Files, files);
    QFETCH(Facts, expected);

    const QString dir = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentDataTag()));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = dir + QLatin1Char('/') + it.key();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(it.value());
    }
    const TestSupport::ChildResult run = TestSupport::runChild(
        QStringLiteral("load"), { QString::number(resolution) }, QString(), dir);
    QVERIFY2(!run.crashed && run.exitCode == 0, run.standardError.constData());
    QCOMPARE(facts(run.standardOutput), expected);
}

// Placement needs no sources: the slots tell which stream each window holds.
void TestLayouts::placement_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("streams"); // "id:index"
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("placed"); // per window: the id or "-"

    // Type 4 is described with windows 0 to 3, so index 7 has no place. The call still returns 0
    // and b gets window 0.
    QTest::newRow("out of range skipped, others placed")
        << 4 << QStringList { "b:0", "a:7" } << 0 << QStringList { "b", "-", "-", "-" };
    // The single window of type 1 goes to the last id whatever its index: y asks for 3, which
    // would be out of range here.
    QTest::newRow("type 1 takes the last id")
        << 1 << QStringList { "x:0", "y:3" } << 0 << QStringList { "y" };
    QTest::newRow("one index twice: the later id holds it")
        << 4 << QStringList { "a:1", "c:1", "b:2" } << 0 << QStringList { "-", "c", "b", "-" };
    QTest::newRow("negative index")
        << 4 << QStringList { "a:-1", "b:3" } << 0 << QStringList { "-", "-", "-", "b" };
    QTest::newRow("no streams") << 4 << QStringList {} << 1001
                                << QStringList { "-", "-", "-", "-" };
    QTest::newRow("type without description") << 12 << QStringList { "a:0" } << 0 << QStringList {};
}

void TestLayouts::placement()
{
    QFETCH(int, type);
    QFETCH(QStringList, streams);
    QFETCH(int, result);
    QFETCH(QStringList, placed);

    // The static's initializer runs once, so all rows share one load. The files are closed first
    // so that their buffered contents are there to read, and the current directory is changed just
    // while init(0) looks for layouts/540P. QVERIFY cannot be used in a lambda that returns a
    // value, hence the check after it.
    static const bool loaded = [] {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("placement"));
        QDir().mkpath(dir + QStringLiteral("/layouts/540P"));
        QFile one(dir + QStringLiteral("/layouts/540P/1.json"));
        QFile four(dir + QStringLiteral("/layouts/540P/4.json"));
        one.open(QIODevice::WriteOnly);
        one.write(file(1, 1, { { 0, window(0, 0, 0, 960, 540) } }));
        four.open(QIODevice::WriteOnly);
        four.write(file(4, 4,
                        { { 0, window(0, 0, 0, 480, 270) },
                          { 1, window(1, 480, 0, 480, 270) },
                          { 2, window(2, 0, 270, 480, 270) },
                          { 3, window(3, 480, 270, 480, 270) } }));
        one.close();
        four.close();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir);
        const bool ok = layouts::init(0);
        QDir::setCurrent(previous);
        return ok;
    }();
    QVERIFY(loaded);

    StreamMap sources;
    for (const QString &stream : streams) {
        auto entry = std::make_unique<StreamEntry>();
        entry->index = stream.section(QLatin1Char(':'), 1).toInt();
        sources.emplace(stream.section(QLatin1Char(':'), 0, 0).toStdString(), std::move(entry));
    }
    const auto instance = create_real_layout(type, 960, 540, 960, 540, layout::Margins());
    QVERIFY(instance);
    const int got = type == 1 ? instance->init(sources) : instance->init(sources, sources);
    QCOMPARE(got, result);

    QStringList windows;
    // A slot is matched to its id by the entry's address, so two streams with the same index can
    // still be told apart. An unfilled window keeps "-".
    for (const auto &slot : instance->windowSlots()) {
        QString id = QStringLiteral("-");
        for (const auto &[name, entry] : sources)
            if (slot.entry == entry.get())
                id = QString::fromStdString(name);
        windows << id;
    }
    QCOMPARE(windows, placed);
}

// What a placed stream's source is told: its window's rectangle, width as
// width and height as height.
void TestLayouts::displayRectangle_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("display");
    // Width and height differ and each window has one coordinate at zero, so a mixed-up pair
    // changes the text: swapped sides would give 480,0,270,480 for this window.
    QTest::newRow("window 1") << 1 << "480,0,480,270";
    QTest::newRow("window 2") << 2 << "0,270,480,270";
}

void TestLayouts::displayRectangle()
{
    QFETCH(int, number);
    QFETCH(QString, display);
    const QString dir = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/layouts/540P")));
    QVERIFY(SdkTest::writeFile(dir + QStringLiteral("/layouts/540P/4.json"),
                               file(4, 4,
                                    { { 0, window(0, 0, 0, 480, 270) },
                                      { 1, window(1, 480, 0, 480, 270) },
                                      { 2, window(2, 0, 270, 480, 270) },
                                      { 3, window(3, 480, 270, 480, 270) } })));
    const TestSupport::ChildResult run = TestSupport::runChild(
        QStringLiteral("display"), { QString::number(number) }, QString(), dir);
    QVERIFY2(!run.crashed && run.exitCode == 0, run.standardError.constData());
    QCOMPARE(facts(run.standardOutput), (Facts { { "result", "0" }, { "display", display } }));
}

TOVANE_TEST_MAIN(TestLayouts, QCoreApplication)

#include "tst_layouts.moc"
