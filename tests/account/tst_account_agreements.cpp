// The agreement windows and the face tip: each way out answers once and
// deletes the window, the sizes and the agreement text follow the DPI
// factor, the scroll handle shows while the pointer is over the text, and
// the windows drag by their frame.
#include "enterpriseagreement.h"
#include "facedetectloginagreement.h"
#include "faceunregtips.h"

#include "ciconbuttonex.h"
#include "cmacminmaxbutton.h"
#include "constants/shareddefinitions.h"
#include "controlstestkit.h"
#include "pushbuttonex.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

namespace {

// For a composite control that wraps a push button. A failed check leaves only this helper: the
// calling case is marked as failed but runs on.
void clickInner(QWidget *control)
{
    auto *button = control->findChild<QPushButton *>();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks a composite control: its inner push button, or the control itself.
void clickControl(QWidget *window, const QString &name)
{
    QWidget *control = window->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    // The order matters: a control that is itself a push button is clicked at its centre, a
    // composite one through its inner button. Only a control with neither gets the click directly,
    // at (12, 12) from its own top-left corner.
    if (auto *button = qobject_cast<QPushButton *>(control))
        QTest::mouseClick(button, Qt::LeftButton);
    else if (control->findChild<QPushButton *>())
        clickInner(control);
    else
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(12, 12));
}

// Delivers the event straight to the widget, before returning, so the real pointer plays no part.
// The global position is worked out from where the widget stands at that moment. The buttons
// argument holds what is still pressed after the event: none for a release or for a move without a
// drag.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(widget, &event);
}

// Both agreement windows give their text view this object name, so one helper serves either.
QTextEdit *agreementView(QWidget *window)
{
    return window->findChild<QTextEdit *>(QStringLiteral("agreementTextEdit"));
}

} // namespace

// Runs in the child process that scaled() starts under this name, with the DPI already in its
// environment. It checks nothing itself: it prints the measured values, and the parent compares
// them, so the spelling of the keys and of "WxH" must match the parent's rows.
TOVANE_CHILD_CASE(scaledWindows)
{
    Q_UNUSED(args);
    const auto context = ControlsTestKit::installContext();
    auto *agreement = new EnterpriseAgreement;
    // The document writes this HTML from the formats it holds, so the font sizes found in it are
    // the ones in effect.
    const QString html = agreementView(agreement)->toHtml();
    printf("agreement=%dx%d\n", agreement->width(), agreement->height());
    // 12 and 14 are the sizes at factor 1, 18 and 21 the same two at factor 1.5. The four flags
    // stay on one line because the parent searches the raw output for them as one string.
    printf("px12=%d px14=%d px18=%d px21=%d\n", int(html.contains(QLatin1String("font-size:12px"))),
           int(html.contains(QLatin1String("font-size:14px"))),
           int(html.contains(QLatin1String("font-size:18px"))),
           int(html.contains(QLatin1String("font-size:21px"))));
    delete agreement;
    auto *face = new FaceDetectLoginAgreement;
    printf("face=%dx%d\n", face->width(), face->height());
    delete face;
    auto *tip = new FaceUnregTips;
    const QPixmap picture = tip->findChild<QLabel *>(QStringLiteral("label_6"))->pixmap(Qt::ReturnByValue);
    // The picture's size belongs to the value of "tip": the parent's rows expect the rest of the
    // line, such as "340x404 picture=180x140".
    printf("tip=%dx%d picture=%dx%d\n", tip->width(), tip->height(), picture.width(),
           picture.height());
    delete tip;
    return 0;
}

// All cases share one process and one context; only the scaled sizes are measured in a child. A
// window that a click closes is followed through a QPointer, since it deletes itself, and a case
// deletes by hand what it leaves open.
class TestAgreements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void enterpriseAnswers_data();
    void enterpriseAnswers();
    void faceAgreementAnswers_data();
    void faceAgreementAnswers();
    void agreementTexts();
    void scaled_data();
    void scaled();
    void scrollHandle_data();
    void scrollHandle();
    void drag_data();
    void drag();
    void faceTipWaysOut_data();
    void faceTipWaysOut();
    void faceTipMinimisesItselfOnly();

private:
    // Holds the context for as long as the cases run, as they all create their windows under it.
    std::shared_ptr<AppContext> m_context;
};

void TestAgreements::initTestCase()
{
    m_context = ControlsTestKit::installContext();
}

// Only the agree button answers true; going back and closing both count as a refusal.
void TestAgreements::enterpriseAnswers_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("agreed");
    QTest::newRow("agree") << QStringLiteral("btnAgree") << true;
    QTest::newRow("back") << QStringLiteral("btnBack") << false;
    QTest::newRow("close glyph") << QStringLiteral("btnClose") << false;
}

void TestAgreements::enterpriseAnswers()
{
    QFETCH(QString, control);
    QFETCH(bool, agreed);
    QPointer<QWidget> window = new EnterpriseAgreement;
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The signal is named as a string because the pointer is a plain QWidget, which does not
    // declare it; it is looked up in the real class at run time.
    QSignalSpy answers(window.data(), SIGNAL(signal_return(bool)));
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    clickControl(window, control);
    // Counted straight after the click, so the answer has to come during the click itself. The
    // deletion may follow later and is waited for.
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toBool(), agreed);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 2000);
    // Counted again once the window is gone: closing must not send a second answer.
    QCOMPARE(answers.count(), 1);
}

void TestAgreements::faceAgreementAnswers_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("back") << QStringLiteral("btnBack");
    QTest::newRow("close glyph") << QStringLiteral("btnClose");
}

// This window's signal carries no value, so only the count matters. It is taken after the deletion
// and so covers both the click and the closing.
void TestAgreements::faceAgreementAnswers()
{
    QFETCH(QString, control);
    QPointer<QWidget> window = new FaceDetectLoginAgreement;
    QSignalSpy answers(window.data(), SIGNAL(signal_return()));
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    clickControl(window, control);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 2000);
    QCOMPARE(answers.count(), 1);
}

// The windows are not shown here: their text has to be in place once they are constructed. The
// block counts pin the paragraph structure, so adding or removing a paragraph in a text means
// changing its number here.
void TestAgreements::agreementTexts()
{
    // Our own wording in the given structure, naming only TovaneIM.
    auto *enterprise = new EnterpriseAgreement;
    QTextDocument *document = agreementView(enterprise)->document();
    QCOMPARE(document->blockCount(), 134 + 1); // the table's cell is a block of its own
    QVERIFY(document->toPlainText().contains(QStringLiteral("十五、争议解决及其他")));
    QVERIFY(document->toPlainText().contains(QStringLiteral("TovaneIM")));
    QVERIFY(!document->toPlainText().contains(QStringLiteral("Lumex")));
    delete enterprise;
    auto *face = new FaceDetectLoginAgreement;
    QCOMPARE(agreementView(face)->document()->blockCount(), 26);
    QVERIFY(agreementView(face)->isReadOnly());
    delete face;
}

// A DPI of 96 is factor 1, so 144 gives 1.5 and 630x488 becomes 945x732. An empty column means
// that the size is not compared at that factor.
void TestAgreements::scaled_data()
{
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<QString>("agreement");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("tip");
    QTest::newRow("factor 1") << QByteArray("96") << QStringLiteral("630x488")
                              << QStringLiteral("525x510")
                              << QStringLiteral("340x404 picture=180x140");
    QTest::newRow("factor 1.5") << QByteArray("144") << QStringLiteral("945x732")
                                << QString() << QString();
    QTest::newRow("factor 2") << QByteArray("192") << QStringLiteral("1260x976")
                              << QStringLiteral("1050x1020")
                              << QStringLiteral("680x808 picture=360x280");
}

void TestAgreements::scaled()
{
    QFETCH(QByteArray, dpi);
    QFETCH(QString, agreement);
    QFETCH(QString, face);
    QFETCH(QString, tip);
    // Set before the child starts, which inherits it; this process keeps the windows of its other
    // cases at their own factor.
    qputenv("TOVANE_DPI", dpi);
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("scaledWindows"));
    // Put to 96 before the first check, because a failing check returns at once and would leave
    // the row's DPI to later children.
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value(QStringLiteral("agreement")), agreement);
    if (!face.isEmpty())
        QCOMPARE(values.value(QStringLiteral("face")), face);
    if (!tip.isEmpty())
        QCOMPARE(values.value(QStringLiteral("tip")), tip);
    // At factor 1.5 the sizes 12 and 14 must be gone and 18 and 21 present, which shows that the
    // text was scaled and not just the window. At factor 1 only the presence of 12 and 14 is
    // checked, at factor 2 no font size.
    if (dpi == "144") {
        QVERIFY(result.standardOutput.contains("px12=0 px14=0 px18=1 px21=1"));
    } else if (dpi == "96") {
        QVERIFY(result.standardOutput.contains("px12=1 px14=1"));
    }
}

void TestAgreements::scrollHandle_data()
{
    QTest::addColumn<bool>("face");
    QTest::newRow("enterprise") << false;
    QTest::newRow("face login") << true;
}

void TestAgreements::scrollHandle()
{
    QFETCH(bool, face);
    // The casts give both branches the common type that the conditional needs.
    QWidget *window = face ? static_cast<QWidget *>(new FaceDetectLoginAgreement)
                           : static_cast<QWidget *>(new EnterpriseAgreement);
    QTextEdit *view = agreementView(window);
    QEvent enter(QEvent::Enter);
    // Sent directly, so the window need not be shown nor the pointer moved. The view's own style
    // and that of its scroll bar must both change.
    QApplication::sendEvent(view, &enter);
    QVERIFY(view->styleSheet().contains(QLatin1String("background-color: #999999")));
    QCOMPARE(view->verticalScrollBar()->styleSheet(), SCROLLBAR_STYLE_ENTER);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    QVERIFY(!view->styleSheet().contains(QLatin1String("#999999")));
    QCOMPARE(view->verticalScrollBar()->styleSheet(), SCROLLBAR_STYLE_LEAVE);
    // Checks the constant itself: the comparison above only shows that it is applied, not that it
    // hides the handle.
    QVERIFY(SCROLLBAR_STYLE_LEAVE.contains(QLatin1String("handle:vertical{background: transparent")));
    delete window;
}

void TestAgreements::drag_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("enterprise agreement") << 0;
    QTest::newRow("face agreement") << 1;
    QTest::newRow("face tip") << 2;
}

void TestAgreements::drag()
{
    QFETCH(int, kind);
    QWidget *window = kind == 0 ? static_cast<QWidget *>(new EnterpriseAgreement)
                    : kind == 1 ? static_cast<QWidget *>(new FaceDetectLoginAgreement)
                                : static_cast<QWidget *>(new FaceUnregTips);
    window->move(100, 100);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Read after the window is exposed, since the window system may place it elsewhere than asked.
    // The expected positions below are relative to it.
    const QPoint start = window->pos();

    // A press at the top-left pixel gives a zero offset: no drag.
    sendMouse(window, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton);
    sendMouse(window, QEvent::MouseMove, QPoint(40, 30), Qt::LeftButton);
    QCOMPARE(window->pos(), start);
    sendMouse(window, QEvent::MouseButtonRelease, QPoint(40, 30), Qt::NoButton);

    // Pressed at (60, 10) and moved to (90, 50), the pointer travels (30, 40), and the window must
    // travel the same way.
    sendMouse(window, QEvent::MouseButtonPress, QPoint(60, 10), Qt::LeftButton);
    sendMouse(window, QEvent::MouseMove, QPoint(90, 50), Qt::LeftButton);
    QCOMPARE(window->pos(), start + QPoint(30, 40));
    sendMouse(window, QEvent::MouseButtonRelease, QPoint(90, 50), Qt::NoButton);
    const QPoint moved = window->pos();
    // With the button released, a further move must leave the window where the drag ended.
    sendMouse(window, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    QCOMPARE(window->pos(), moved);
    delete window;
}

void TestAgreements::faceTipWaysOut_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("know") << QStringLiteral("btnOk");
    QTest::newRow("close glyph") << QStringLiteral("btnClose");
}

// Two tips are open at once, to show that a way out deletes its own window and leaves the other
// one visible.
void TestAgreements::faceTipWaysOut()
{
    QFETCH(QString, control);
    QPointer<QWidget> first = new FaceUnregTips;
    QPointer<QWidget> second = new FaceUnregTips;
    first->show();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QCOMPARE(first->windowModality(), Qt::NonModal);
    clickControl(first, control);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 2000);
    QVERIFY(second);
    QVERIFY(second->isVisible());
    delete second;
}

void TestAgreements::faceTipMinimisesItselfOnly()
{
    auto *first = new FaceUnregTips;
    auto *second = new FaceUnregTips;
    first->show();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    clickControl(first, QStringLiteral("btnMin"));
    // Waited for, as the window system may report the new state late.
    QTRY_VERIFY(first->isMinimized());
    QVERIFY(!second->isMinimized());
    // Minimising does not close a tip, so both are still there to be deleted.
    delete first;
    delete second;
}

// The cases create widgets, which need a QApplication.
TOVANE_TEST_MAIN(TestAgreements, QApplication)
#include "tst_account_agreements.moc"
