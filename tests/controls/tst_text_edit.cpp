/*
 * Checks CTextEditEx from the outside by sending it context menu events, clicks and keys. One test
 * compares which menu actions are enabled for a given content, selection and clipboard; the other
 * checks that a paste chosen from the menu is announced by a signal, while Ctrl+V inserts the
 * text. Both open the menu through runMenu, which hands its work to a timer because the menu holds
 * up the call that opens it. The clipboard is shared by the whole application, so each test sets
 * or clears it before opening the menu.
 */
#include "controlstestkit.h"
#include "ctexteditex.h"
#include "testmain.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QTimer>

using namespace ControlsTestKit;

namespace {

// Runs the edit's context menu; `inMenu` sees it while it is open and may
// choose an action, otherwise the menu is closed.
void runMenu(CTextEditEx &edit, const std::function<void(QMenu *)> &inMenu)
{
    bool seen = false;
    // Armed before the event is sent, because sendEvent is expected to return only after the menu
    // has closed. The timer then fires inside the menu's own event loop.
    QTimer::singleShot(0, &edit, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen = true;
        inMenu(menu);
        // An action chosen by inMenu may have closed the menu already; one left open would keep
        // sendEvent from returning.
        if (menu->isVisible())
            menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit.viewport(), &event);
    QVERIFY(seen);
}

// Gives one digit per action in menu order, so cut and copy off with the other three on reads
// "00111". A separator would add a digit too and shift the rest.
QString enabledStates(QMenu *menu)
{
    QString states;
    for (QAction *action : menu->actions())
        states += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

} // namespace

class TestTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menuEnablement_data();
    void menuEnablement();
    void pasteSignal();

private:
    // Taken in init and released in cleanup, which Qt Test runs around every data row, so each row
    // calls installContext anew.
    std::shared_ptr<AppContext> m_context;
};

void TestTextEdit::init()
{
    m_context = installContext();
}

void TestTextEdit::cleanup()
{
    m_context.reset();
}

void TestTextEdit::menuEnablement_data()
{
    QTest::addColumn<QString>("document");   // "", "text", "picture"
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("clipboard");  // "", "text", "html"
    // cut, copy, paste, clear, select all
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty field, empty clipboard") << "" << false << "" << "00000";
    QTest::newRow("text, nothing selected") << "text" << false << "" << "00011";
    QTest::newRow("text selected, text on the clipboard") << "text" << true << "text" << "11111";
    // A picture without any text leaves cut and copy off even when selected, but the field still
    // counts as filled, so clear and select all are on.
    QTest::newRow("picture only selected, HTML on the clipboard") << "picture" << true << "html" << "00111";
}

void TestTextEdit::menuEnablement()
{
    QFETCH(QString, document);
    QFETCH(bool, selectAll);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);

    CTextEditEx edit;
    edit.resize(200, 80);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    if (document == QLatin1String("text")) {
        edit.setPlainText(QStringLiteral("some words"));
    } else if (document == QLatin1String("picture")) {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        // The resource name has to match the one given to insertImage, or the document could not
        // find the picture.
        edit.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), picture);
        edit.textCursor().insertImage(QStringLiteral("pic"));
    }
    if (selectAll)
        edit.selectAll();
    if (clipboard.isEmpty()) {
        QApplication::clipboard()->clear();
    } else {
        // The clipboard takes ownership of the data, so it is not deleted here.
        auto *data = new QMimeData;
        if (clipboard == QLatin1String("html"))
            data->setHtml(QStringLiteral("<b>bold</b>"));
        else
            data->setText(QStringLiteral("plain"));
        QApplication::clipboard()->setMimeData(data);
    }

    QString states;
    runMenu(edit, [&](QMenu *menu) { states = enabledStates(menu); });
    QCOMPARE(states, expected);
}

void TestTextEdit::pasteSignal()
{
    CTextEditEx edit;
    edit.resize(200, 80);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setPasteSignalEnabled(true);
    edit.setPlainText(QStringLiteral("start"));
    QApplication::clipboard()->setText(QStringLiteral("+pasted"));
    QSignalSpy pasted(&edit, &CTextEditEx::signal_paste);

    runMenu(edit, [](QMenu *menu) {
        // Index 2 is paste, after cut and copy, the same order as in the expected digits above.
        QAction *paste = menu->actions().at(2);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    });
    QCOMPARE(pasted.count(), 1);
    // With the signal enabled the menu leaves the text to the receiver, so nothing is inserted.
    QCOMPARE(edit.toPlainText(), QStringLiteral("start"));

    // setPlainText leaves the cursor at the start; without this move the paste would give
    // "+pastedstart".
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.toPlainText(), QStringLiteral("start+pasted"));
    QCOMPARE(pasted.count(), 1);
}

TOVANE_TEST_MAIN(TestTextEdit, QApplication)
#include "tst_text_edit.moc"
