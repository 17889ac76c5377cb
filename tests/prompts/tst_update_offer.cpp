// The staged-update offer: made only on demand, the two choices as signals
// while it stays, its close, the stored change log and its corner.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "notices/grayupdatemsgbox.h"
#include "pushbuttonex.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTranslator>

namespace {

// Looks through the top-level widgets instead of asking instance(), which would itself make the
// box whose absence is being checked.
bool anyOfferExists()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<GrayUpdateMsgBox *>(window))
            return true;
    }
    return false;
}

// The named PushButtonEx wraps a plain QPushButton, and the click has to go to that inner one. A
// failed check here returns from this helper only, so the caller still runs its own comparisons.
void pressOfferButton(const char *name)
{
    QPushButton *inner = GrayUpdateMsgBox::instance()
                             ->findChild<PushButtonEx *>(QLatin1String(name))
                             ->findChild<QPushButton *>();
    QVERIFY(inner);
    QTest::mouseClick(inner, Qt::LeftButton);
}

} // namespace

// The tests share the one box that instance() returns. Qt Test runs the slots in the order they
// are declared, and cleanup() calls instance() after each test, so isShowingMakesNothing() has to
// stay first.
class TestUpdateOffer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    // First: no box exists yet.
    void isShowingMakesNothing();
    void choices_data();
    void choices();
    void closeHidesOnlyAShownBox();
    void changeLog_data();
    void changeLog();
    void bottomRightCorner();
    void languageChangeSetsTheKeys();
    void deletedBoxIsMadeAnew();

private:
    AppContext m_context;
    QTranslator m_chinese;
};

void TestUpdateOffer::initTestCase()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // The Chinese texts expected below come from this catalogue. If it does not load, Qt Test runs
    // none of the tests.
    QVERIFY(m_chinese.load(TestSupport::resourcesDir() + QStringLiteral("/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_chinese);
    CommonFun::setAppContext(&m_context);
}

void TestUpdateOffer::cleanupTestCase()
{
    // The box goes first, while the context and the translator it was made with are still in
    // place.
    delete GrayUpdateMsgBox::instance();
    CommonFun::setAppContext(nullptr);
    QCoreApplication::removeTranslator(&m_chinese);
}

void TestUpdateOffer::cleanup()
{
    // Each test, and each data row, thus starts from a hidden box. closeHidesOnlyAShownBox()
    // relies on this for its first slot_close().
    GrayUpdateMsgBox::instance()->hide();
}

void TestUpdateOffer::isShowingMakesNothing()
{
    // The order matters: isShowing() is asked first, so the scan after it shows that asking made
    // no box.
    QVERIFY(!GrayUpdateMsgBox::isShowing());
    QVERIFY(!anyOfferExists());
    GrayUpdateMsgBox *box = GrayUpdateMsgBox::instance();
    QVERIFY(anyOfferExists());
    QVERIFY(!box->isVisible());
    QVERIFY(!GrayUpdateMsgBox::isShowing());
    QCOMPARE(GrayUpdateMsgBox::instance(), box);
    QCOMPARE(box->findChild<PushButtonEx *>(QStringLiteral("Accept_btn"))->text(),
             QStringLiteral("立即体验"));
    QCOMPARE(box->findChild<PushButtonEx *>(QStringLiteral("Refuse_btn"))->text(),
             QStringLiteral("不再提醒"));
}

void TestUpdateOffer::choices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("accepts");
    QTest::newRow("accept") << QStringLiteral("Accept_btn") << true;
    QTest::newRow("refuse") << QStringLiteral("Refuse_btn") << false;
}

void TestUpdateOffer::choices()
{
    QFETCH(QString, button);
    QFETCH(bool, accepts);
    GrayUpdateMsgBox *box = GrayUpdateMsgBox::instance();
    box->showAtCorner();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    // The spies are made once the box is on screen, so they count only what the click emits.
    QSignalSpy taken(box, &GrayUpdateMsgBox::signal_updateNewestGrayVersion);
    QSignalSpy refused(box, &GrayUpdateMsgBox::signal_noMoreRemind);
    pressOfferButton(qPrintable(button));
    QCOMPARE(taken.count(), accepts ? 1 : 0);
    QCOMPARE(refused.count(), accepts ? 0 : 1);
    // A choice only emits its signal. The box stays up until cleanup() or some other caller hides
    // it.
    QVERIFY(box->isVisible());
    QVERIFY(GrayUpdateMsgBox::isShowing());
}

void TestUpdateOffer::closeHidesOnlyAShownBox()
{
    GrayUpdateMsgBox *box = GrayUpdateMsgBox::instance();
    // The box is hidden at this point, so this call covers closing with nothing to close.
    box->slot_close();
    QVERIFY(!box->isVisible());
    QCOMPARE(GrayUpdateMsgBox::instance(), box);

    box->showAtCorner();
    QVERIFY(GrayUpdateMsgBox::isShowing());
    box->slot_close();
    QVERIFY(!box->isVisible());
    QVERIFY(!GrayUpdateMsgBox::isShowing());
    // Closing only hides: the same box comes back.
    QCOMPARE(GrayUpdateMsgBox::instance(), box);
}

void TestUpdateOffer::changeLog_data()
{
    QTest::addColumn<QString>("stored");
    // A null QString compares equal to the empty text that the browser returns.
    QTest::newRow("empty") << QString();
    QTest::newRow("lines") << QStringLiteral("1. 新增会议预约提醒\n2. 修复文件传输中断的问题");
}

void TestUpdateOffer::changeLog()
{
    QFETCH(QString, stored);
    // setChangeLog() takes no argument: the text reaches the box through the application context
    // set in initTestCase().
    m_context.setGrayChangeLog(stored);
    GrayUpdateMsgBox *box = GrayUpdateMsgBox::instance();
    box->setChangeLog();
    QCOMPARE(box->findChild<QTextBrowser *>(QStringLiteral("textBrowserTip"))->toPlainText(),
             stored);
}

void TestUpdateOffer::bottomRightCorner()
{
    GrayUpdateMsgBox *box = GrayUpdateMsgBox::instance();
    // Starting from the origin, the box can reach the corner only if showAtCorner() moves it.
    box->move(0, 0);
    box->showAtCorner();
    QVERIFY(box->isVisible());
    // QRect::right() is left + width - 1. With an available area of 1920x1040 at the origin,
    // right() is 1919 and bottom() 1039, so the 286x192 box is expected at (1633, 847).
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(box->size(), QSize(286, 192));
    QCOMPARE(box->pos(),
             QPoint(available.right() - box->width(), available.bottom() - box->height()));
}

void TestUpdateOffer::languageChangeSetsTheKeys()
{
    GrayUpdateMsgBox *box = GrayUpdateMsgBox::instance();
    // Without the catalogue the keys themselves show, which proves they are set.
    QCoreApplication::removeTranslator(&m_chinese);
    // QApplication posts the language change to its windows, so the title needs a retrying
    // comparison. Once it has changed, the other texts are compared at once.
    QTRY_COMPARE(box->findChild<QLabel *>(QStringLiteral("titleLab"))->text(),
                 QStringLiteral("lumexHasPublishGrayVersion"));
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("updateTipLab"))->text(),
             QStringLiteral("updateContent"));
    QCOMPARE(box->findChild<PushButtonEx *>(QStringLiteral("Accept_btn"))->text(),
             QStringLiteral("experenceNow"));
    QCOMPARE(box->findChild<PushButtonEx *>(QStringLiteral("Refuse_btn"))->text(),
             QStringLiteral("neverUpdate"));
    // The catalogue goes back in, and the wait lets the box take up its Chinese texts before the
    // next test.
    QCoreApplication::installTranslator(&m_chinese);
    QTRY_COMPARE(box->findChild<QLabel *>(QStringLiteral("titleLab"))->text(),
                 QStringLiteral("新版本抢先体验"));
}

void TestUpdateOffer::deletedBoxIsMadeAnew()
{
    // The pointer held inside GrayUpdateMsgBox must notice this outside delete. isShowing() is
    // checked before instance() is called again, since that call makes a new box.
    QPointer<GrayUpdateMsgBox> first = GrayUpdateMsgBox::instance();
    delete first.data();
    QVERIFY(!GrayUpdateMsgBox::isShowing());
    QVERIFY(!anyOfferExists());
    QVERIFY(GrayUpdateMsgBox::instance());
}

TOVANE_TEST_MAIN(TestUpdateOffer, QApplication)

#include "tst_update_offer.moc"
