/*
 * Paints the form base classes into images and compares single pixels: the shadow rings at the
 * edge, the separator under the title, and the body with or without its background picture.
 * Conditions that must hold from program start, another DPI or a folder without Resources, are
 * tested in child processes: a child case prints "key=value" lines, and the parent test runs it
 * and parses its output. The last test counts paint events to tell an immediate repaint from a
 * deferred one.
 */
#include "basemainformex.h"
#include "cbaseformex.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

using namespace ControlsTestKit;

namespace {

// Expected two pixels below the title height: at y 37 for a title of 35, at y 2 for a title of 0.
const QColor kSeparator(224, 224, 224);
// Lies below the separator and well inside a 300 x 200 form, so rings and corners do not affect
// it.
const QPoint kBodyPoint(150, 120);

// A 300 x 200 dialog outline with a 35-pixel title, as the notice dialog has.
struct Form
{
    CBaseFormEx form;
    explicit Form(int titleHeight = 35)
    {
        // Keeps the alpha of the shadow rings in the grabbed image; on an opaque window they would
        // be blended with a background.
        form.setAttribute(Qt::WA_TranslucentBackground);
        form.resize(300, 200);
        form.setTitleHeight(titleHeight);
    }
};

// The texture pixel of the generated background picture under `point`,
// painted at 230/255 over `body`.
QColor texturedBody(const QPoint &point, const QColor &body)
{
    const QImage picture(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/Resources/images/CommonCtrls/bg_main.png"));
    // An invalid colour tells the caller that the picture could not be loaded.
    if (picture.isNull())
        return QColor();
    // The picture is tiled from the form's top left corner, so the coordinates wrap at its width
    // and height.
    const QColor texel
        = picture.pixelColor(point.x() % picture.width(), point.y() % picture.height());
    // The texel's own alpha scales the 230/255 further. For an opaque black texel over 247, the
    // share is about 0.902 and the result 247 * 0.098, rounded to 24.
    const double share = 230.0 / 255.0 * texel.alphaF();
    const auto mix = [share](int over, int under) { return qRound(over * share + under * (1 - share)); };
    return QColor(mix(texel.red(), body.red()), mix(texel.green(), body.green()),
                  mix(texel.blue(), body.blue()));
}

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event through, so the watched form still paints.
        return false;
    }
};

} // namespace

// Ring alphas and a body corner pixel under the DPI the parent chose.
TOVANE_CHILD_CASE(scaledOutline)
{
    Q_UNUSED(args);
    const auto context = installContext();
    Form outline;
    outline.form.setNoBackgroundPicture(true);
    const QImage image = grabImage(&outline.form);
    // The keys are the ones factorTwo() looks up. At x 0 and 1 lie the outer and inner ring, and
    // (3, 2) is the rounded corner of the body.
    printf("outer=%d\ninner=%d\ncorner=%d\n", image.pixelColor(0, 100).alpha(),
           image.pixelColor(1, 100).alpha(), image.pixelColor(3, 2).alpha());
    return 0;
}

// The body pixel of a form with its background picture on, for a copy of
// the program that has no Resources beside it.
TOVANE_CHILD_CASE(bodyWithoutPictureFile)
{
    Q_UNUSED(args);
    const auto context = installContext();
    Form outline;
    const QColor body = grabImage(&outline.form).pixelColor(kBodyPoint);
    // HexArgb puts the alpha first, so the parent also sees whether the body is opaque.
    printf("body=%s\n", qPrintable(body.name(QColor::HexArgb)));
    return 0;
}

class TestFormBases : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outline_data();
    void outline();
    void semiTransparentChangesNothing();
    void titleHeightZero();
    void missingPictureLeavesBodyColour();
    void factorTwo();
    void skinChanges();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestFormBases::init()
{
    m_context = installContext();
}

void TestFormBases::cleanup()
{
    m_context.reset();
}

void TestFormBases::outline_data()
{
    QTest::addColumn<bool>("noPicture");
    QTest::newRow("with background picture") << false;
    QTest::newRow("without background picture") << true;
}

void TestFormBases::outline()
{
    QFETCH(bool, noPicture);
    Form outline;
    outline.form.setNoBackgroundPicture(noPicture);
    const QImage image = grabImage(&outline.form);

    QCOMPARE(image.pixelColor(0, 100), QColor(0, 0, 0, 20));
    QCOMPARE(image.pixelColor(1, 100), QColor(0, 0, 0, 50));
    QCOMPARE(image.pixelColor(150, 37), kSeparator);

    const QColor slot10(CommonFun::getCurrentSkin().color10);
    QCOMPARE(slot10, QColor(QStringLiteral("#f7f7f7")));
    const QColor expected = noPicture ? slot10 : texturedBody(kBodyPoint, slot10);
    // Fails here if the picture was not found, before an invalid colour is compared with a pixel.
    QVERIFY(expected.isValid());
    const QColor body = image.pixelColor(kBodyPoint);
    QVERIFY2(near(body, expected, 3), qPrintable(describe(body) + " != " + describe(expected)));
    // The picture leaves a visible trace: it is not the plain body.
    if (!noPicture)
        QVERIFY(!near(body, slot10, 0) || expected == slot10);
}

void TestFormBases::semiTransparentChangesNothing()
{
    Form plain;
    Form semi;
    // Switching the flag on must give the same image as a form that never had it, and so must
    // switching it off again.
    semi.form.setSemiTransparent(true);
    QCOMPARE(grabImage(&semi.form), grabImage(&plain.form));
    semi.form.setSemiTransparent(false);
    QCOMPARE(grabImage(&semi.form), grabImage(&plain.form));
}

void TestFormBases::titleHeightZero()
{
    Form outline(0);
    const QImage image = grabImage(&outline.form);
    QCOMPARE(image.pixelColor(150, 2), kSeparator);
    // Without a title the separator moves up, and nothing may remain where a 35-pixel title would
    // put it.
    QVERIFY(image.pixelColor(150, 37) != kSeparator);
    // The picture reaches up to y 3.
    const QColor expected = texturedBody(QPoint(150, 3), QColor(QStringLiteral("#f7f7f7")));
    QVERIFY2(near(image.pixelColor(150, 3), expected, 3),
             qPrintable(describe(image.pixelColor(150, 3)) + " != " + describe(expected)));
}

void TestFormBases::missingPictureLeavesBodyColour()
{
    // A second name of the test program in a folder without Resources: the
    // application directory then holds no "bg_main.png".
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("nopicture"));
    const QString program = dir + QStringLiteral("/tst_form_bases");
    // A hard link rather than a symbolic one: Qt resolves symbolic links when it works out the
    // application directory, which would lead back to the folder that has Resources.
    QVERIFY(::link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
                   QFile::encodeName(program).constData())
            == 0);
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("bodyWithoutPictureFile"), {}, program);
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    QCOMPARE(TestSupport::parseKeyValueLines(result.standardOutput).value(QStringLiteral("body")),
             QStringLiteral("#fff7f7f7"));
}

void TestFormBases::factorTwo()
{
    Form outline;
    outline.form.setNoBackgroundPicture(true);
    // Measured in this process, at factor one, as the reference for the child's corner.
    const int cornerAtOne = grabImage(&outline.form).pixelColor(3, 2).alpha();

    // The child inherits the environment, so the DPI is set before it starts. It is put back
    // before the checks, because a failing QVERIFY leaves the function at once.
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("scaledOutline"));
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // At factor one outline() expects alphas of 20 and 50 at these two pixels.
    QCOMPARE(values.value(QStringLiteral("outer")).toInt(), 70);
    QCOMPARE(values.value(QStringLiteral("inner")).toInt(), 100);
    // The body's corner keeps its 2-pixel radius: the same coverage as at 1.
    QCOMPARE(values.value(QStringLiteral("corner")).toInt(), cornerAtOne);
}

void TestFormBases::skinChanges()
{
    SysUIData skin = CommonFun::getCurrentSkin();
    skin.color10 = QStringLiteral("#123456");

    QWidget window;
    window.resize(300, 200);
    auto *mainForm = new BaseMainFormEx(&window);
    mainForm->setGeometry(0, 0, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(grabImage(mainForm).pixelColor(kBodyPoint), QColor(QStringLiteral("#f7f7f7")));

    PaintCounter counter;
    mainForm->installEventFilter(&counter);
    // Handles paints still pending from showing the window, so the count below belongs to
    // setSkinData() alone.
    QCoreApplication::processEvents();
    counter.paints = 0;
    mainForm->setSkinData(skin);
    // No events are processed in between, so the main form must repaint within setSkinData()
    // itself, and only once.
    QCOMPARE(counter.paints, 1);
    QCOMPARE(grabImage(mainForm).pixelColor(kBodyPoint), QColor(QStringLiteral("#123456")));

    auto *dialogForm = new CBaseFormEx(&window);
    dialogForm->setGeometry(0, 0, 300, 200);
    // With the picture on, the body pixel would be a blend and not the plain skin colour.
    dialogForm->setNoBackgroundPicture(true);
    dialogForm->show();
    QCoreApplication::processEvents();
    PaintCounter dialogCounter;
    dialogForm->installEventFilter(&dialogCounter);
    dialogForm->setSkinData(skin);
    // Unlike the main form, the dialog form does not paint during setSkinData(); the new colour
    // has to appear the next time it is drawn.
    QCOMPARE(dialogCounter.paints, 0);
    QCOMPARE(grabImage(dialogForm).pixelColor(kBodyPoint), QColor(QStringLiteral("#123456")));
}

TOVANE_TEST_MAIN(TestFormBases, QApplication)
#include "tst_form_bases.moc"
