// The registration tip dialog: its texts and mode per tip type, its two ways
// out (each deleting it), its modality and its drag band.
#include "ciconbuttonex.h"
#include "notices/usertipwidget.h"
#include "popuptestkit.h"
#include "pushbuttonex.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

namespace {

QString tipText(UserTipWidget *tip)
{
    return tip->findChild<QLabel *>(QStringLiteral("lblTip"))->text();
}

QString buttonText(UserTipWidget *tip)
{
    return tip->findChild<PushButtonEx *>(QStringLiteral("btnAffirm"))->text();
}

// Clicks the inner push button of a composite control.
void clickInner(QWidget *control)
{
    // QVERIFY returns only from the function it stands in. If the inner button is missing, the
    // failure is recorded here but the calling test carries on.
    QPushButton *button = control->findChild<QPushButton *>();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// The Chinese translator stays installed for the whole run, so the expected texts are the
// translated ones and each dialog is created with it already in place.
class TestTipDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tipTypes_data();
    void tipTypes();
    void unknownTypeChangesNothing();
    void waysOutDeleteIt_data();
    void waysOutDeleteIt();
    void applicationModal();
    void dragBand_data();
    void dragBand();

private:
    // A member, because an installed translator is used by the application until it is removed and
    // so has to outlive initTestCase().
    QTranslator m_chinese;
};

void TestTipDialog::initTestCase()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QVERIFY(m_chinese.load(TestSupport::resourcesDir() + QStringLiteral("/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_chinese);
}

void TestTipDialog::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_chinese);
}

// Type 0 belongs to mode 0, while types 1 and 2 differ in their text but share mode 1.
void TestTipDialog::tipTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("mode");
    QTest::newRow("network") << 0 << QStringLiteral("当前网络不可用，请检查网络设置") << 0;
    QTest::newRow("name") << 1 << QStringLiteral("该企业名称已被注册") << 1;
    QTest::newRow("short name") << 2 << QStringLiteral("该企业简称已被注册") << 1;
}

void TestTipDialog::tipTypes()
{
    QFETCH(int, type);
    QFETCH(QString, tip);
    QFETCH(int, mode);
    UserTipWidget dialog;
    // From a mode other than the expected one, so the change shows.
    dialog.setTipType(mode == 0 ? 1 : 0);
    // For type 2 the dialog goes from mode 0 to mode 1, and for type 0 from mode 1 back to 0. The
    // second call must also replace the text left by the first.
    dialog.setTipType(type);
    QCOMPARE(tipText(&dialog), tip);
    QCOMPARE(buttonText(&dialog), QStringLiteral("确定"));
    QCOMPARE(dialog.tipMode(), mode);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("提示"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("提示"));
}

void TestTipDialog::unknownTypeChangesNothing()
{
    UserTipWidget fresh;
    // 3 is one past the last known type. A new dialog has no tip and no button text until a known
    // type is set, and an unknown one must leave it that way.
    fresh.setTipType(3);
    QVERIFY(tipText(&fresh).isEmpty());
    QVERIFY(buttonText(&fresh).isEmpty());
    QCOMPARE(fresh.tipMode(), 0);

    UserTipWidget named;
    named.setTipType(1);
    named.setTipType(3);
    // Values on both sides of the known range, 3 and -1, must keep the tip and the mode that type
    // 1 has set.
    named.setTipType(-1);
    QCOMPARE(tipText(&named), QStringLiteral("该企业名称已被注册"));
    QCOMPARE(named.tipMode(), 1);
}

void TestTipDialog::waysOutDeleteIt_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("button");
    // Three types with two buttons each give six rows, named after both, such as "type 1
    // btnClose".
    for (int type : { 0, 1, 2 }) {
        for (const char *button : { "btnAffirm", "btnClose" })
            QTest::addRow("type %d %s", type, button) << type << QString::fromLatin1(button);
    }
}

void TestTipDialog::waysOutDeleteIt()
{
    QFETCH(int, type);
    QFETCH(QString, button);
    // Created with new because the dialog deletes itself on the way out. The QPointer then turns
    // null, which is how the test sees it without touching freed memory.
    QPointer<UserTipWidget> dialog = new UserTipWidget;
    dialog->setTipType(type);
    dialog->showNormal();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The title-bar group holds a "btnClose" of its own: the glyph button is meant.
    QWidget *control = button == QLatin1String("btnClose")
        ? static_cast<QWidget *>(dialog->findChild<CIconButtonEx *>(button))
        : dialog->findChild<PushButtonEx *>(button);
    clickInner(control);
    // Polled rather than checked once, since the deletion may only happen when control is back in
    // the event loop.
    QTRY_VERIFY(dialog.isNull());
}

void TestTipDialog::applicationModal()
{
    // A second visible window gives the modal dialog something to block.
    QWidget other;
    other.show();
    QPointer<UserTipWidget> dialog = new UserTipWidget;
    dialog->setTipType(0);
    dialog->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(QApplication::activeModalWidget(), dialog.data());
    // Closing the dialog directly, without either button, must delete it too and leave no modal
    // widget behind.
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The distances are measured up from the dialog's bottom edge. 150 and 20 px lie inside the band
// that drags; 1 px is the last pixel row, outside it.
void TestTipDialog::dragBand_data()
{
    QTest::addColumn<int>("fromBottom");
    QTest::addColumn<bool>("drags");
    QTest::newRow("title") << 150 << true;
    QTest::newRow("button row") << 20 << true;
    QTest::newRow("below the frame") << 1 << false;
}

void TestTipDialog::dragBand()
{
    QFETCH(int, fromBottom);
    QFETCH(bool, drags);
    UserTipWidget dialog;
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Read back after the window is on screen rather than taken as (100, 100), since a window
    // manager may place it elsewhere.
    const QPoint start = dialog.pos();
    // The y value is the height less the distance, so a distance of 1 gives height - 1, the lowest
    // row still inside the dialog.
    const QPoint press(10, dialog.height() - fromBottom);
    PopupTestKit::sendMouse(&dialog, QEvent::MouseButtonPress, press, Qt::LeftButton);
    PopupTestKit::sendMouse(&dialog, QEvent::MouseMove, press + QPoint(30, 20), Qt::LeftButton);
    PopupTestKit::sendMouse(&dialog, QEvent::MouseButtonRelease, press + QPoint(30, 20),
                            Qt::NoButton);
    // The pointer moves by (30, 20) in a single step. Inside the band the dialog must follow by
    // the same amount; outside it, the dialog must not move at all.
    QCOMPARE(dialog.pos(), drags ? start + QPoint(30, 20) : start);
    dialog.close();
}

TOVANE_TEST_MAIN(TestTipDialog, QApplication)

#include "tst_tip_dialog.moc"
