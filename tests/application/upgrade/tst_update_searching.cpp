// The search popup: the status line's dots, the animation kept across
// showings, closing and cancelling (hidden, still, reusable), its texts in
// another language and its drag band.
#include "cbaseformex.h"
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "dialogs/updateissearching.h"
#include "pushbuttonex.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

namespace {

// Reads the line through the label's object name, so the tests compare the text the user sees and
// not the counter behind it.
QString statusLine(UpdateIsSearching &popup)
{
    return popup.findChild<QLabel *>(QStringLiteral("label_word"))->text();
}

} // namespace

class TestUpdateSearching : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ticks();
    void secondShowingGoesOn();
    void cancelAndCloseHide_data();
    void cancelAndCloseHide();
    void closingHiddenChangesNothing();
    void languageTexts();
    void dragBand();

private:
    // Held as a member so that the context outlives each test function and the popups built there.
    std::shared_ptr<AppContext> m_context;
    // Qt keeps only a pointer to an installed translator, so it has to live as long as the tests
    // do. With it in place the expected texts are Chinese, unless a test installs another one on
    // top.
    QTranslator m_chinese;
};

void TestUpdateSearching::initTestCase()
{
    m_context = ControlsTestKit::installContext();
    // The path is relative, so the test must run from the directory that holds Resources.
    QVERIFY(m_chinese.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_chinese);
}

void TestUpdateSearching::ticks()
{
    UpdateIsSearching popup;
    QVERIFY(!popup.isVisible());
    QCOMPARE(popup.windowModality(), Qt::ApplicationModal);
    popup.showPopup();
    QVERIFY(popup.isVisible());
    QCOMPARE(popup.dotTimer()->interval(), 500);
    QVERIFY(popup.dotTimer()->isActive());
    QVERIFY(popup.animation());
    QCOMPARE(popup.animation()->state(), QMovie::Running);
    // The first real tick, half a second after the showing: one dot.
    QSignalSpy tick(popup.dotTimer(), &QTimer::timeout);
    // Two seconds leave four intervals of 500 ms, enough for a slow machine without hanging the
    // run.
    QVERIFY(tick.wait(2000));
    QCOMPARE(statusLine(popup), QStringLiteral("正在查询中."));
    // The cycle has six steps, from one dot to six, and wraps back to one dot without an empty
    // step.
    const QStringList expected { "正在查询中..",    "正在查询中...",    "正在查询中....",
                                 "正在查询中.....", "正在查询中......", "正在查询中." };
    for (const QString &line : expected) {
        // The slot is called directly with no event loop turn in between, so the timer, which is
        // still running, cannot add a tick of its own.
        popup.slot_changeLineWord();
        QCOMPARE(statusLine(popup), line);
    }
    popup.closePopup();
}

void TestUpdateSearching::secondShowingGoesOn()
{
    UpdateIsSearching popup;
    popup.showPopup();
    // Kept to prove below that the second showing starts this same movie again instead of building
    // another.
    QMovie *first = popup.animation();
    popup.slot_changeLineWord();
    popup.slot_changeLineWord();
    popup.slot_changeLineWord();
    popup.closePopup();
    QVERIFY(!popup.dotTimer()->isActive());
    QCOMPARE(first->state(), QMovie::NotRunning);

    popup.showPopup();
    QCOMPARE(popup.animation(), first);
    // Comparing the pointer alone would miss a second movie created beside the first.
    QCOMPARE(popup.findChildren<QMovie *>().size(), 1);
    QCOMPARE(first->state(), QMovie::Running);
    QVERIFY(popup.dotTimer()->isActive());
    // The count goes on where it stopped.
    popup.slot_changeLineWord();
    // Three ticks before the closing and this one make four dots; a count reset by the showing
    // would give one.
    QCOMPARE(statusLine(popup), QStringLiteral("正在查询中...."));
    popup.closePopup();
}

void TestUpdateSearching::cancelAndCloseHide_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("cancel") << "CancelBtn";
    QTest::newRow("close") << "btnClose";
}

void TestUpdateSearching::cancelAndCloseHide()
{
    QFETCH(QString, button);
    QWidget owner;
    // Created on the heap with an owner, so a popup that deleted itself on closing would drop out
    // of the owner's children. The owner frees it at the end.
    auto *popup = new UpdateIsSearching(&owner);
    popup->showPopup();
    QWidget *target = popup->findChild<QWidget *>(button);
    QVERIFY(target);
    // The named widget is only a wrapper; the click has to go to the real button inside it.
    QPushButton *inner = target->findChild<QPushButton *>();
    QVERIFY(inner);
    QTest::mouseClick(inner, Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    QVERIFY(!popup->dotTimer()->isActive());
    QCOMPARE(popup->animation()->state(), QMovie::NotRunning);
    // Not deleted: it can show again.
    QCOMPARE(owner.findChildren<UpdateIsSearching *>().size(), 1);
    popup->showPopup();
    QVERIFY(popup->isVisible());
    popup->closePopup();
}

void TestUpdateSearching::closingHiddenChangesNothing()
{
    UpdateIsSearching popup;
    popup.closePopup();
    QVERIFY(!popup.isVisible());
    // The movie is created by the first showing, so closing before that must cope with there being
    // none.
    QVERIFY(!popup.animation());
    QCOMPARE(popup.dotState(), 1);
    popup.slot_clostUi();
    QVERIFY(!popup.isVisible());
    QCOMPARE(popup.dotState(), 1);
}

void TestUpdateSearching::languageTexts()
{
    UpdateIsSearching popup;
    QCOMPARE(popup.findChild<QLabel *>(QStringLiteral("label_2"))->text(),
             QStringLiteral("软件升级"));
    // Before any tick the line already shows six dots, while the count stands at 1.
    QCOMPARE(statusLine(popup), QStringLiteral("正在查询中......"));
    QCOMPARE(popup.findChild<PushButtonEx *>(QStringLiteral("CancelBtn"))->text(),
             QStringLiteral("取消"));
    QTranslator japanese;
    QVERIFY(japanese.load(QStringLiteral("Resources/Language/IM_ja.qm")));
    QCoreApplication::installTranslator(&japanese);
    // Qt posts the language change to the open windows, so one event loop turn is needed before
    // the new texts can be read.
    QApplication::processEvents();
    QCOMPARE(popup.findChild<QLabel *>(QStringLiteral("label_2"))->text(),
             QStringLiteral("アップデート"));
    QCOMPARE(statusLine(popup), QStringLiteral("確認中......"));
    QCOMPARE(popup.findChild<PushButtonEx *>(QStringLiteral("CancelBtn"))->text(),
             QStringLiteral("キャンセル"));
    // Puts Chinese back on top for the tests that follow.
    QCoreApplication::removeTranslator(&japanese);
}

void TestUpdateSearching::dragBand()
{
    UpdateIsSearching popup;
    popup.move(50, 50);
    popup.showPopup();
    QApplication::processEvents();
    const QPoint start = popup.pos();
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(200, 100));
    // Built by hand because the popup must see the left button held during the move, and
    // QTest::mouseMove takes no button argument.
    QMouseEvent move(QEvent::MouseMove, QPoint(220, 90), popup.mapToGlobal(QPoint(220, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&popup, &move);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(220, 90));
    // The window follows the pointer: 220 - 200 = 20 to the right and 90 - 100 = -10, that is 10
    // up.
    QCOMPARE(popup.pos(), start + QPoint(20, -10));
    popup.closePopup();
}

TOVANE_TEST_MAIN(TestUpdateSearching, QApplication)
#include "tst_update_searching.moc"
