/*
 * Drives the prompts of ErrorMessage as a user would and checks what they show, return and leave
 * in m_bAccepted. The modal show calls block until the prompt ends, so a test first queues a
 * lambda with whenRunning(), then makes the show call; the lambda runs inside that call, inspects
 * the dialog, types or clicks, and closes it. Results travel back through variables the lambda
 * captures by reference and are compared after the call returns. The hot-key page is the
 * exception: it is shown without blocking and tested directly.
 */
#include "ciconbuttonex.h"
#include "clineeditex.h"
#include "controlstestkit.h"
#include "ctexteditex.h"
#include "core/commonfun.h"
#include "errormessage.h"
#include "hotlabel.h"
#include "pushbuttonex.h"
#include "testmain.h"

#include <QClipboard>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

using namespace ControlsTestKit;

namespace {

// The named buttons are wrappers, PushButtonEx or CIconButtonEx, around a real QPushButton.
// Clicks, text and the default state go through that inner button. The result is null when neither
// wrapper type has a child of this name.
QPushButton *inner(QWidget *dialog, const char *name)
{
    QWidget *outer = dialog->findChild<PushButtonEx *>(QLatin1String(name));
    if (!outer)
        outer = dialog->findChild<CIconButtonEx *>(QLatin1String(name));
    return outer ? outer->findChild<QPushButton *>() : nullptr;
}

// What a prompt shows while it runs.
struct Shown
{
    // Stays -1 if look() never ran, which matches no expected page, so a prompt that was not
    // inspected fails the test.
    int page = -1;
    bool acceptVisible = false;
    bool acceptEnabled = false;
    bool acceptDefault = false;
    bool closeDefault = false;
    QString title;
    QString closeText;
};

// Has to be called while the prompt is on screen, because isVisible() is false for children of a
// hidden dialog.
Shown look(ErrorMessage &dialog)
{
    Shown shown;
    shown.page = dialog.findChild<QStackedWidget *>()->currentIndex();
    auto *accept = dialog.findChild<PushButtonEx *>(QStringLiteral("acceptBtn"));
    shown.acceptVisible = accept->isVisible();
    shown.acceptEnabled = accept->isEnabled();
    shown.acceptDefault = inner(&dialog, "acceptBtn")->isDefault();
    shown.closeDefault = inner(&dialog, "closeBtn")->isDefault();
    shown.title = dialog.findChild<QLabel *>(QStringLiteral("titlelabel"))->text();
    shown.closeText = inner(&dialog, "closeBtn")->text();
    return shown;
}

// Runs `act` once the prompt is the active modal window.
void whenRunning(const std::function<void(QWidget *)> &act)
{
    // The zero timer fires only when an event loop runs, which is the loop inside the show call
    // that follows, so this must be queued before that call. A failed QVERIFY here leaves just the
    // lambda and skips `act`. `act` has to end the prompt, or the show call does not return.
    QTimer::singleShot(0, [act] {
        QWidget *running = QApplication::activeModalWidget();
        QVERIFY(running);
        act(running);
    });
}

QLineEdit *tagEdit(QWidget *dialog)
{
    return dialog->findChild<CLineEditEx *>(QStringLiteral("AddLineEdit"))->lineEdit();
}

// Builds `count` different ideographs, seven code points apart from U+4E00. A shorter result is a
// prefix of a longer one, so spreadIdeographs(7) is what remains of spreadIdeographs(8) after its
// last character is cut.
QString spreadIdeographs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(0x4E00 + 7 * i);
    return text;
}

} // namespace

class TestErrorMessage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pages_data();
    void pages();
    void closingPaths_data();
    void closingPaths();
    void tagPaste_data();
    void tagPaste();
    void replyLimit_data();
    void replyLimit();
    void historyConfirmation();
    void linkIsEscaped();
    void pasteOnButtonsDoesNothing();
    void lineInputTwice();
    void hotKeyPage_data();
    void hotKeyPage();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestErrorMessage::init()
{
    m_context = installContext();
}

void TestErrorMessage::cleanup()
{
    m_context.reset();
}

// The rows without an accept button, "message" and "keyword tip", expect the close button to be
// the default one and to read "sure".
void TestErrorMessage::pages_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("acceptVisible");
    QTest::addColumn<bool>("acceptEnabled");
    QTest::addColumn<bool>("acceptDefault");

    QTest::newRow("message") << "message" << 0 << false << false << false;
    QTest::newRow("confirm") << "confirm" << 0 << true << true << true;
    QTest::newRow("text input") << "text" << 1 << true << true << true;
    QTest::newRow("line input") << "line" << 2 << true << true << true;
    // The tag prompt opens with its accept button visible and default but disabled, as no tag has
    // been typed yet; the line prompt opens with it enabled.
    QTest::newRow("tag input") << "tag" << 3 << true << false << true;
    QTest::newRow("keyword tip") << "keyword" << 0 << false << false << false;
}

void TestErrorMessage::pages()
{
    QFETCH(QString, operation);
    QFETCH(int, page);
    QFETCH(bool, acceptVisible);
    QFETCH(bool, acceptEnabled);
    QFETCH(bool, acceptDefault);

    ErrorMessage dialog;
    Shown shown;
    // Takes the snapshot before the click, since closing the prompt would change the visibility it
    // records.
    whenRunning([&](QWidget *running) {
        shown = look(dialog);
        QTest::mouseClick(inner(running, "closeBtn"), Qt::LeftButton);
    });
    const QString title = QStringLiteral("Title");
    if (operation == QLatin1String("message"))
        dialog.showMessage(title, QStringLiteral("Saved."));
    else if (operation == QLatin1String("confirm"))
        dialog.showConfirmMessage(title, QStringLiteral("Delete?"));
    else if (operation == QLatin1String("text"))
        dialog.showTextInput(title, QStringLiteral("reply"));
    else if (operation == QLatin1String("line"))
        dialog.showLineInput(title);
    else if (operation == QLatin1String("tag"))
        dialog.showTagInput(title);
    else
        dialog.showKeywordTip();

    QCOMPARE(shown.page, page);
    QCOMPARE(shown.acceptVisible, acceptVisible);
    // The enabled state matters only for a button the user can see, so it is not compared on the
    // prompts that hide it.
    if (acceptVisible)
        QCOMPARE(shown.acceptEnabled, acceptEnabled);
    QCOMPARE(shown.acceptDefault, acceptDefault);
    // Exactly one of the two buttons is the default, so Enter has a single meaning on each page.
    QCOMPARE(shown.closeDefault, !acceptDefault);
    // showKeywordTip() takes no title and sets "tip" itself; the other prompts show the title
    // passed in.
    QCOMPARE(shown.title, operation == QLatin1String("keyword") ? QStringLiteral("tip") : title);
    if (!acceptVisible)
        QCOMPARE(shown.closeText, QStringLiteral("sure"));
    QVERIFY(!dialog.m_bAccepted);
}

// The typed line comes back even when the prompt was not accepted: the "close" rows return "group
// one" with the flag false. A caller must therefore read m_bAccepted, not the text, to learn the
// outcome. The text is also trimmed, as "  group one " was typed.
void TestErrorMessage::closingPaths_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("path");
    // The flag as an earlier prompt of the same dialog left it: a path that
    // ends the prompt unaccepted clears it.
    QTest::addColumn<bool>("acceptedBefore");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("returned");

    QTest::newRow("accept button") << "line" << "accept" << false << true << "group one";
    QTest::newRow("close button") << "line" << "close" << false << false << "group one";
    QTest::newRow("close button after an accepted prompt")
        << "line" << "close" << true << false << "group one";
    QTest::newRow("title glyph after an accepted prompt")
        << "line" << "glyph" << true << false << "group one";
    QTest::newRow("hot-key link after an accepted prompt")
        << "line" << "link" << true << false << "group one";
    QTest::newRow("Escape") << "line" << "escape" << false << false << "group one";
    QTest::newRow("blank tag, then Escape, after an accepted prompt")
        << "tag" << "blankThenEscape" << true << false << "";
    QTest::newRow("valid tag") << "tag" << "accept" << false << true << "work";
}

void TestErrorMessage::closingPaths()
{
    QFETCH(QString, page);
    QFETCH(QString, path);
    QFETCH(bool, acceptedBefore);
    QFETCH(bool, accepted);
    QFETCH(QString, returned);

    ErrorMessage dialog;
    dialog.m_bAccepted = acceptedBefore;
    // Starts true because only the blank-tag path checks it; the other paths leave it alone.
    bool stayedOpen = true;
    whenRunning([&](QWidget *running) {
        if (page == QLatin1String("line")) {
            auto *edit = running->findChild<CLineEditEx *>(QStringLiteral("lineEdit"))->lineEdit();
            typeCharacters(edit, QStringLiteral("  group one "));
        } else if (path == QLatin1String("accept")) {
            typeCharacters(tagEdit(running), QStringLiteral("work"));
        }
        if (path == QLatin1String("accept")) {
            QTest::mouseClick(inner(running, "acceptBtn"), Qt::LeftButton);
        } else if (path == QLatin1String("close")) {
            QTest::mouseClick(inner(running, "closeBtn"), Qt::LeftButton);
        } else if (path == QLatin1String("glyph")) {
            QTest::mouseClick(inner(running, "btnClose"), Qt::LeftButton);
        } else if (path == QLatin1String("link")) {
            // The signal is emitted directly, so this path does not depend on the link being
            // visible on the line page.
            emit running->findChild<HotLabel *>(QStringLiteral("label_11"))->linkActivated(QStringLiteral("#"));
        } else if (path == QLatin1String("escape")) {
            QTest::keyClick(running, Qt::Key_Escape);
        } else if (path == QLatin1String("blankThenEscape")) {
            typeCharacters(tagEdit(running), QStringLiteral("   "));
            // Calls the slot itself rather than clicking, so the blank text is tested even if the
            // button is disabled.
            dialog.slot_clickedAccptBtn();
            // Read before Escape, which hides the dialog and its error label.
            stayedOpen = running->isVisible()
                && running->findChild<QLabel *>(QStringLiteral("lblerror"))->isVisible();
            // The rejected blank tag leaves the prompt running, so Escape is needed to let
            // showTagInput() return.
            QTest::keyClick(running, Qt::Key_Escape);
        }
    });
    const QString text = page == QLatin1String("line") ? dialog.showLineInput(QStringLiteral("t"))
                                                       : dialog.showTagInput(QStringLiteral("t"));
    QVERIFY(stayedOpen);
    QCOMPARE(dialog.m_bAccepted, accepted);
    QCOMPARE(text, returned);
}

// The rows fit a limit of 14 where a letter counts 1 and an ideograph 2. Seven ideographs fill it;
// six take 12 and leave room for "xy" but not "z". A face counts 2 and is kept or dropped whole:
// after 13 letters it would make 15 and goes, after 12 it makes 14 and stays, and the "n" behind
// it is cut.
void TestErrorMessage::tagPaste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::newRow("eight ideographs") << spreadIdeographs(8) << spreadIdeographs(7);
    QTest::newRow("twenty letters") << "abcdefghijklmnopqrst" << "abcdefghijklmn";
    QTest::newRow("six ideographs and three letters")
        << spreadIdeographs(6) + "xyz" << spreadIdeographs(6) + "xy";
    QTest::newRow("a face past the limit") << "abcdefghijklm" + kFace << "abcdefghijklm";
    QTest::newRow("a face at the limit") << "abcdefghijkl" + kFace + "n" << "abcdefghijkl" + kFace;
}

void TestErrorMessage::tagPaste()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    ErrorMessage dialog;
    QApplication::clipboard()->setText(clipboard);
    whenRunning([](QWidget *running) {
        QLineEdit *edit = tagEdit(running);
        // The expected texts do not contain "old", so the paste has to replace the existing tag,
        // not add to it.
        edit->setText(QStringLiteral("old"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(inner(running, "acceptBtn"), Qt::LeftButton);
    });
    QCOMPARE(dialog.showTagInput(QStringLiteral("t")), expected);
    QVERIFY(dialog.m_bAccepted);
}

// The limit is 200 units, counted as for tags. 99 ideographs and a letter make 199, so another
// letter fits at 200 while an ideograph would reach 201 and is refused, leaving the text as it
// was. A face behaves the same: refused at 199, accepted at 198.
void TestErrorMessage::replyLimit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    const QString full = QString(200, QLatin1Char('a'));
    QTest::newRow("letter typed at 200 units") << full << "b" << full;
    const QString nearlyFull = spreadIdeographs(99) + "a";
    QTest::newRow("ideograph typed at 199 units")
        << nearlyFull << spreadIdeographs(1) << nearlyFull;
    QTest::newRow("letter at 199 units fits") << nearlyFull << "b" << nearlyFull + "b";
    // The reply is plain text: tags and the ampersand must return exactly as typed, neither
    // interpreted nor escaped.
    QTest::newRow("markup kept as typed") << "<b>away</b> & back" << "!" << "<b>away</b> & back!";
    const QString nearlyFullOfLetters(199, QLatin1Char('a'));
    QTest::newRow("face typed at 199 units") << nearlyFullOfLetters << kFace << nearlyFullOfLetters;
    QTest::newRow("face typed at 198 units fits")
        << nearlyFullOfLetters.left(198) << kFace << nearlyFullOfLetters.left(198) + kFace;
    QTest::newRow("letter typed after a face at 200 units")
        << nearlyFullOfLetters.left(198) + kFace << "b" << nearlyFullOfLetters.left(198) + kFace;
}

void TestErrorMessage::replyLimit()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    ErrorMessage dialog;
    whenRunning([&](QWidget *running) {
        auto *edit = running->findChild<CTextEditEx *>(QStringLiteral("AutoReplytextEdit"));
        // The expected values append the typed text, so the cursor has to leave the start of the
        // preset text first.
        edit->moveCursor(QTextCursor::End);
        typeCharacters(edit, typed);
        QTest::mouseClick(inner(running, "acceptBtn"), Qt::LeftButton);
    });
    QCOMPARE(dialog.showTextInput(QStringLiteral("reply"), start), expected);
}

void TestErrorMessage::historyConfirmation()
{
    // Covers a dialog built with "delete" whose message contains "lookupHistoryMsg": together they
    // must give the accept button the text "readrecord".
    ErrorMessage dialog(QStringLiteral("delete"));
    QString acceptText;
    whenRunning([&](QWidget *running) {
        acceptText = inner(running, "acceptBtn")->text();
        QTest::mouseClick(inner(running, "closeBtn"), Qt::LeftButton);
    });
    dialog.showConfirmMessage(QStringLiteral("tip"), QStringLiteral("Done. lookupHistoryMsg now?"));
    QCOMPARE(acceptText, QStringLiteral("readrecord"));

    // A 300-unit reply put in with the cursor at its start keeps its start.
    const QString longReply = QStringLiteral("start") + QString(295, QLatin1Char('x'));
    whenRunning([](QWidget *running) { QTest::mouseClick(inner(running, "acceptBtn"), Qt::LeftButton); });
    const QString kept = dialog.showTextInput(QStringLiteral("reply"), longReply);
    QVERIFY(kept.startsWith(QLatin1String("startxx")));
    // The 300 units are cut to the 200-unit limit from the end; a result one unit short is
    // accepted as well.
    QVERIFY(CommonFun::getDisplayWidth(kept) == 200 || CommonFun::getDisplayWidth(kept) == 199);
}

void TestErrorMessage::linkIsEscaped()
{
    // Text and address reach the label as themselves, never as markup.
    ErrorMessage dialog;
    dialog.setLink(QStringLiteral("<i>help</i>"), QStringLiteral("https://h/?a=1&b=\"2\"><b>x</b>"));
    const QString shown = dialog.findChild<QLabel *>(QStringLiteral("lblLink"))->text();
    QVERIFY(shown.contains(QStringLiteral("&lt;i&gt;help&lt;/i&gt;")));
    // Inside the attribute the quotes matter most: a raw one would end href early and turn the
    // rest of the address into markup.
    QVERIFY(shown.contains(QStringLiteral("href=\"https://h/?a=1&amp;b=&quot;2&quot;&gt;&lt;b&gt;x&lt;/b&gt;\"")));
    QVERIFY(!shown.contains(QStringLiteral("<b>")));
}

void TestErrorMessage::pasteOnButtonsDoesNothing()
{
    ErrorMessage dialog;
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    bool open = false;
    QString lineText;
    whenRunning([&](QWidget *running) {
        // A key event that a button ignores is passed on to its parent, so Ctrl+V could reach the
        // dialog. It must neither close the prompt nor put the clipboard text into the line edit.
        QTest::keyClick(inner(running, "acceptBtn"), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(inner(running, "closeBtn"), Qt::Key_V, Qt::ControlModifier);
        open = running->isVisible();
        lineText = running->findChild<CLineEditEx *>(QStringLiteral("lineEdit"))->lineEdit()->text();
        QTest::mouseClick(inner(running, "closeBtn"), Qt::LeftButton);
    });
    dialog.showLineInput(QStringLiteral("t"));
    QVERIFY(open);
    QCOMPARE(lineText, QString());
}

// Runs the prompt twice on one dialog, so that the first round's accepted result and button state
// do not disturb the second.
void TestErrorMessage::lineInputTwice()
{
    ErrorMessage dialog;
    for (int round = 0; round < 2; ++round) {
        bool disabledWhenBlank = false;
        whenRunning([&](QWidget *running) {
            auto *edit = running->findChild<CLineEditEx *>(QStringLiteral("lineEdit"))->lineEdit();
            typeCharacters(edit, QStringLiteral("x"));
            // The line prompt opens with accept enabled, so a letter is typed and removed to make
            // a real change to blank text, which has to disable it. Typing "name" must enable it
            // again, or the click below would do nothing and the prompt would stay open.
            edit->clear();
            disabledWhenBlank = !running->findChild<PushButtonEx *>(QStringLiteral("acceptBtn"))->isEnabled();
            typeCharacters(edit, QStringLiteral("name"));
            QTest::mouseClick(inner(running, "acceptBtn"), Qt::LeftButton);
        });
        QCOMPARE(dialog.showLineInput(QStringLiteral("t")), QStringLiteral("name"));
        QVERIFY(disabledWhenBlank);
        QVERIFY(dialog.m_bAccepted);
    }
}

// Kinds 0 and 1 name the function concerned in the first text and share the second; kind 2 has its
// own wording for both.
void TestErrorMessage::hotKeyPage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("pick message") << 0 << "yourPickMsgHotKeyUsedAndRevise" << "makeSureFunction";
    QTest::newRow("screen capture") << 1 << "yourScreenCutHotKeyUsedAndRevise" << "makeSureFunction";
    QTest::newRow("other") << 2 << "yourHotKeyUsedAndRevise" << "makeSureCanBeUsed";
}

void TestErrorMessage::hotKeyPage()
{
    QFETCH(int, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // showHotKeyConflict() returns while the dialog is still open, so no whenRunning() is needed.
    // The dialog is read again after the link has hidden it, so the test keeps ownership and
    // deletes it last.
    auto *dialog = new ErrorMessage;
    QSignalSpy openSettings(dialog, &ErrorMessage::signal_OpenSysSetUi);
    dialog->showHotKeyConflict(QStringLiteral("hotkeyConflict"), kind);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QStackedWidget *>()->currentIndex(), 4);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_8"))->text(), first);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_9"))->text(), second);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_11"))->text(), QStringLiteral("modifyhotkey"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_10"))->text(), QStringLiteral("period"));
    QVERIFY(!dialog->findChild<PushButtonEx *>(QStringLiteral("acceptBtn"))->isVisible());

    // A language change keeps the page and its texts.
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers at once, so the labels can be compared on the next line without running
    // the event loop.
    QApplication::sendEvent(dialog, &change);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_8"))->text(), first);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("titlelabel"))->text(), QStringLiteral("hotkeyConflict"));

    // Following the link must ask once for the settings window, hide the dialog and count as not
    // accepted.
    emit dialog->findChild<HotLabel *>(QStringLiteral("label_11"))->linkActivated(QStringLiteral("#"));
    QCOMPARE(openSettings.count(), 1);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->m_bAccepted);
    delete dialog;
}

TOVANE_TEST_MAIN(TestErrorMessage, QApplication)
#include "tst_error_message.moc"
