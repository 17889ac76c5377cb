// The loading mask: hidden until its owner shows it, application-modal while
// shown, only its middle box painted, its caption, a missing animation, and
// the animation's life apart from the mask's visibility.
#include "notices/loadingmaskwidget.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QWindow>

namespace {

QLabel *gifLabel(LoadingMaskWidget *mask)
{
    return mask->findChild<QLabel *>(QStringLiteral("lblLoadingGif"));
}

QLabel *caption(LoadingMaskWidget *mask)
{
    // "label" is the caption's object name in the mask; the lookup fails if it is renamed there.
    return mask->findChild<QLabel *>(QStringLiteral("label"));
}

} // namespace

// Each test makes its own owner on the stack and a mask with that owner as parent, so the mask is
// deleted with the owner at the end of the test.
class TestLoadingMask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hiddenAfterConstruction();
    void blocksItsOwnerWhileShown();
    void paintsOnlyTheMiddleBox();
    void missingAnimationLeavesTheCaption();
    void hidingKeepsTheAnimationRunning();

private:
    QTranslator m_chinese;
};

void TestLoadingMask::initTestCase()
{
    // The animation is named relative to the program folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // Loaded before any mask is made, so that each caption starts out in Chinese.
    QVERIFY(m_chinese.load(TestSupport::resourcesDir() + QStringLiteral("/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_chinese);
}

void TestLoadingMask::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_chinese);
}

void TestLoadingMask::hiddenAfterConstruction()
{
    QWidget owner;
    owner.show();
    auto *mask = new LoadingMaskWidget(&owner);
    QCoreApplication::processEvents();
    // The mask is a window of its own, so being the child of a visible owner does not make it
    // visible.
    QVERIFY(!mask->isVisible());
    QVERIFY(mask->isWindow());
    QCOMPARE(mask->size(), QSize(525, 415));
    QCOMPARE(caption(mask)->text(), QStringLiteral("加载中..."));
    QVERIFY(gifLabel(mask)->movie()->isValid());
    // The constructor loads the animation but does not start it; that is left to startMovie().
    QCOMPARE(gifLabel(mask)->movie()->state(), QMovie::NotRunning);
}

// A click on the owner reaches nothing while the mask shows, and again once
// the mask hides.
void TestLoadingMask::blocksItsOwnerWhileShown()
{
    // The owner is itself a button, so any click that gets through to it can be counted by its
    // clicked signal.
    QPushButton owner(QStringLiteral("owner"));
    // The same size as the mask, which then covers the whole owner once it is moved to the same
    // place.
    owner.resize(525, 415);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QSignalSpy clicks(&owner, &QPushButton::clicked);
    auto *mask = new LoadingMaskWidget(&owner);
    mask->move(owner.pos());
    mask->show();
    mask->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(mask));
    QCOMPARE(QApplication::activeModalWidget(), mask);

    const QPoint centre = owner.rect().center();
    // The click goes to the window handle, not to the widget. That path runs through Qt's window
    // event handling, where modality is applied; the widget overload would deliver the click
    // straight to the button.
    QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, centre);
    // Lets a click that is still queued arrive before the count is checked, so that 0 really means
    // blocked.
    QCoreApplication::processEvents();
    QCOMPARE(clicks.count(), 0);

    mask->hide();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, centre);
    // Exactly 1 also proves that the blocked click was dropped and not held back until the mask
    // was hidden.
    QTRY_COMPARE(clicks.count(), 1);
}

void TestLoadingMask::paintsOnlyTheMiddleBox()
{
    QWidget owner;
    auto *mask = new LoadingMaskWidget(&owner);
    mask->show();
    QVERIFY(QTest::qWaitForWindowExposed(mask));
    const QImage picture = mask->grab().toImage();
    QCOMPARE(picture.size(), QSize(525, 415));

    // Corners and the area round the box stay clear.
    for (const QPoint &clear : { QPoint(0, 0), QPoint(524, 414), QPoint(200, 200), QPoint(320, 200),
                                 QPoint(260, 150), QPoint(260, 260) })
        QVERIFY2(qAlpha(picture.pixel(clear)) == 0,
                 qPrintable(QStringLiteral("%1,%2").arg(clear.x()).arg(clear.y())));
    // The box sits at (220, 165), 80 x 85: half-transparent black inside.
    const QRect box(220, 165, 80, 85);
    // The box covers x from 220 to 299 and y from 165 to 249, so the clear points above, such as
    // (200, 200) and (260, 260), lie just outside it.
    QCOMPARE(mask->findChild<QWidget *>(QStringLiteral("shadowWidget"))->geometry(), box);
    // Points close to the box's edges, where the bare shade shows.
    for (const QPoint &dark : { QPoint(225, 240), QPoint(295, 170), QPoint(230, 168) }) {
        const QRgb pixel = picture.pixel(dark);
        // Half of 255 is about 127; the range 101 to 139 leaves room for rounding. The low red
        // value tells black from a lighter shade.
        QVERIFY2(qAlpha(pixel) > 100 && qAlpha(pixel) < 140 && qRed(pixel) < 20,
                 qPrintable(QStringLiteral("%1,%2: %3")
                                .arg(dark.x())
                                .arg(dark.y())
                                .arg(pixel, 8, 16, QLatin1Char('0'))));
    }
    mask->hide();
}

void TestLoadingMask::missingAnimationLeavesTheCaption()
{
    const QString elsewhere = TestSupport::makeCaseDir(QStringLiteral("nogif"));
    // The mask looks for its animation relative to the current folder, so it must be made after
    // this change to find none.
    QDir::setCurrent(elsewhere);
    QWidget owner;
    auto *mask = new LoadingMaskWidget(&owner);

    QVERIFY(!gifLabel(mask)->movie()->isValid());
    // Starting an animation that could not be loaded must do no harm; the mask still has to show
    // afterwards.
    mask->startMovie();
    mask->show();
    QVERIFY(QTest::qWaitForWindowExposed(mask));
    const QImage picture = mask->grab().toImage();
    QVERIFY(caption(mask)->isVisible());
    QCOMPARE(caption(mask)->text(), QStringLiteral("加载中..."));
    // Where the animation would be, only the box's own shade.
    const QRect gifArea = gifLabel(mask)->geometry().translated(
        gifLabel(mask)->parentWidget()->mapTo(mask, QPoint()));
    // A pixel slightly inside the area serves as reference. The loops then ask for the same colour
    // in every pixel, so any frame or placeholder drawn there would be noticed. bottom() and
    // right() are inside the area, hence the <= in both loops.
    const QRgb shade = picture.pixel(gifArea.topLeft() + QPoint(2, 2));
    for (int y = gifArea.top(); y <= gifArea.bottom(); ++y) {
        for (int x = gifArea.left(); x <= gifArea.right(); ++x)
            QCOMPARE(picture.pixel(x, y), shade);
    }
    mask->hide();
    // The current folder belongs to the whole process; without this the next test would not find
    // the animation.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void TestLoadingMask::hidingKeepsTheAnimationRunning()
{
    QWidget owner;
    auto *mask = new LoadingMaskWidget(&owner);
    QMovie *movie = gifLabel(mask)->movie();
    mask->show();
    mask->startMovie();
    QCOMPARE(movie->state(), QMovie::Running);
    QSignalSpy frames(movie, &QMovie::frameChanged);
    mask->hide();
    QCOMPARE(movie->state(), QMovie::Running);
    // The Running state alone does not prove that frames still come. wait() needs a new
    // frameChanged after the mask was hidden, within 5 s.
    QVERIFY(frames.wait(5000));
    mask->stopMovie();
    QCOMPARE(movie->state(), QMovie::NotRunning);
}

TOVANE_TEST_MAIN(TestLoadingMask, QApplication)

#include "tst_loading_mask.moc"
