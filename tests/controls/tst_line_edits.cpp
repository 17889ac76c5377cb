/*
 * Tests CLineEditEx and the search field CSearchLineEditEx by typing and pasting into the inner
 * QLineEdit and reading back text, cursor and signals. Most of the weight is in the limits table,
 * which fixes what is cut when a text is too long. The plain limit counts UTF-16 units, while the
 * display limit counts a letter as one and an ideograph as two. The other tests cover which
 * actions send signals, the added buttons and the search glyph.
 */
#include "ciconbuttonex.h"
#include "clineeditex.h"
#include "controlstestkit.h"
#include "csearchlineeditex.h"
#include "testmain.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>

using namespace ControlsTestKit;

namespace {

const QString kIdeograph = QStringLiteral("汉");

// The characters are all different, so an expected text shows which ones were cut. The pool holds
// ten; a larger count still gives ten.
QString leadingIdeographs(int count)
{
    static const QString pool = QStringLiteral("一二三四五六七八九十");
    return pool.left(count);
}

// Goes through the real clipboard and the key press, so the control's own handling of Ctrl+V is
// tested too.
void paste(QLineEdit *edit, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

QLabel *searchLabel(CSearchLineEditEx &edit)
{
    return edit.findChild<QLabel *>(QStringLiteral("searchLabel"));
}

} // namespace

class TestLineEdits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void limits_data();
    void limits();
    void textIsTrimmedOneLine();
    void focusReportsText();
    void emptyPasteChangesNothing();
    void extraButtons();
    void searchGlyphs();
    void searchTypes();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestLineEdits::init()
{
    m_context = installContext();
}

void TestLineEdits::cleanup()
{
    m_context.reset();
}

// The rows show where a cut falls. When a limit is set on existing text, characters just before
// the cursor go first, and once the cursor is at 0 the rest comes off the end. Input that doesn't
// fit is cut from what was just entered, so the text that was there stays.
void TestLineEdits::limits_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    // "type", "paste", or "limit" (the limit is set on the text already there).
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCursor");

    // Six ideographs take 12 of 14, so one more fits exactly; in the next row an eighth would make
    // 16 and is removed again.
    QTest::newRow("limit 14, seventh ideograph fits")
        << false << 14 << leadingIdeographs(6) << 6 << "type" << kIdeograph
        << leadingIdeographs(6) + kIdeograph << 7;
    QTest::newRow("limit 14, eighth ideograph removed")
        << false << 14 << leadingIdeographs(7) << 7 << "type" << kIdeograph << leadingIdeographs(7)
        << 7;
    // Nine letters and an ideograph make 11, one over the limit, and the whole ideograph goes.
    QTest::newRow("limit 10, ideograph after nine letters")
        << false << 10 << "abcdefghi" << 9 << "type" << kIdeograph << "abcdefghi" << 9;
    QTest::newRow("limit 10, ideograph typed in the middle")
        << false << 10 << "abcdefghi" << 2 << "type" << kIdeograph << "abcdefghi" << 2;
    QTest::newRow("plain 4, six letters pasted")
        << true << 4 << "" << 0 << "paste" << "abcdef" << "abcd" << 4;
    // Eight letters against 7: the one cut here is "d", the first of the pasted run, and the
    // cursor stays at the end.
    QTest::newRow("plain 7, five letters pasted after three, excess 1")
        << true << 7 << "abc" << 3 << "paste" << "defgh" << "abcefgh" << 7;
    // "abXYZcd" is two over, so Y and Z, just before the cursor, are cut and the cursor ends after
    // X.
    QTest::newRow("plain 5, text before the cursor kept")
        << true << 5 << "abcd" << 2 << "paste" << "XYZ" << "abXcd" << 3;
    // The width is 3 + 4 = 7 against 5. One ideograph before the cursor covers the excess of 2 and
    // the cursor moves back by one position.
    QTest::newRow("display 5 set, cursor at the end")
        << false << 5 << "abc" + leadingIdeographs(2) << 5 << "limit"
        << ""
        << "abc" + leadingIdeographs(1) << 4;
    // The same text with the cursor after "c": here "b" and "c" go instead, which leaves 1 + 4 =
    // 5.
    QTest::newRow("display 5 set, cursor after the third letter")
        << false << 5 << "abc" + leadingIdeographs(2) << 3 << "limit"
        << ""
        << "a" + leadingIdeographs(2) << 1;
    QTest::newRow("plain 4 set, cursor at 0: cut from the end")
        << true << 4 << "abcdefgh" << 0 << "limit" << "" << "abcd" << 0;
    // Four too many: "a" is all there is before the cursor, so "fgh" comes off the end.
    QTest::newRow("plain 4 set, cursor at 1: before the cursor, then the end")
        << true << 4 << "abcdefgh" << 1 << "limit" << "" << "bcde" << 0;
    // Ten wide against 4: the first ideograph goes, then two from the end, which leaves the second
    // and third.
    QTest::newRow("display 4 set on ideographs, cursor at 1")
        << false << 4 << leadingIdeographs(5) << 1 << "limit"
        << "" << leadingIdeographs(3).mid(1) << 0;
    // Six wide against 3: cutting one leaves 4, still too wide, so a second goes and the result is
    // 2 wide.
    QTest::newRow("display 3 set on ideographs, cursor at 0, never more than needed")
        << false << 3 << leadingIdeographs(3) << 0 << "limit"
        << "" << leadingIdeographs(1) << 0;
    // A character of two units is kept or cut whole, never one half of it.
    QTest::newRow("plain 5, a face typed after four letters")
        << true << 5 << "abcd" << 4 << "type" << kFace << "abcd" << 4;
    QTest::newRow("display 5, a face typed after four letters")
        << false << 5 << "abcd" << 4 << "type" << kFace << "abcd" << 4;
    QTest::newRow("plain 6, a face typed after four letters fits")
        << true << 6 << "abcd" << 4 << "type" << kFace << "abcd" + kFace << 6;
    QTest::newRow("plain 5, a face pasted after four letters")
        << true << 5 << "abcd" << 4 << "paste" << kFace << "abcd" << 4;
    // Six units, only one over, but the face goes with both its halves, so the result is one
    // shorter than the limit.
    QTest::newRow("plain 5, a face and a letter pasted after three, excess 1")
        << true << 5 << "abc" << 3 << "paste" << kFace + "e" << "abce" << 4;
    QTest::newRow("plain 5, two faces pasted after two letters")
        << true << 5 << "" << 0 << "paste" << "ab" + kFace + kFace << "ab" + kFace << 4;
    // The excess of 1 falls on the face before the cursor. Both units go, and the cursor moves
    // from 5 to 3.
    QTest::newRow("plain 5 set, a face before the cursor")
        << true << 5 << "abc" + kFace + "d" << 5 << "limit" << "" << "abcd" << 3;
    QTest::newRow("plain 4 set, cursor at 0: a face cut from the end")
        << true << 4 << "abc" + kFace << 0 << "limit" << "" << "abc" << 0;
    QTest::newRow("display 4 set, cursor at 0: a face cut from the end")
        << false << 4 << "abc" + kFace << 0 << "limit" << "" << "abc" << 0;
}

void TestLineEdits::limits()
{
    QFETCH(bool, plain);
    QFETCH(int, max);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCursor);

    CLineEditEx edit;
    QLineEdit *inner = edit.lineEdit();
    // Two orders are needed: for typing and pasting the limit is in force before the text is set,
    // while the "limit" rows put it on text that is already too long.
    if (how != QLatin1String("limit")) {
        plain ? edit.setLimitLength(max) : edit.setLimitDisplayLength(max);
        edit.setText(text);
        // Setting a text leaves the cursor at its end, so the position has to be set afterwards.
        edit.setCursorPosition(cursor);
        if (how == QLatin1String("type"))
            typeCharacters(inner, input);
        else
            paste(inner, input);
    } else {
        edit.setText(text);
        edit.setCursorPosition(cursor);
        plain ? edit.setLimitLength(max) : edit.setLimitDisplayLength(max);
    }
    QCOMPARE(inner->text(), expectedText);
    QCOMPARE(inner->cursorPosition(), expectedCursor);
}

void TestLineEdits::textIsTrimmedOneLine()
{
    CLineEditEx edit;
    edit.lineEdit()->setText(QStringLiteral("  ab\ncd  "));
    // The text goes in through the inner edit, and the control's text() returns it trimmed, with
    // the line break turned into a space.
    QCOMPARE(edit.text(), QStringLiteral("ab cd"));
}

void TestLineEdits::focusReportsText()
{
    CLineEditEx edit;
    QSignalSpy changed(&edit, &CLineEditEx::textChanged);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(edit.lineEdit(), &focusIn);
    // Gaining focus while empty reports nothing.
    QCOMPARE(changed.count(), 0);

    edit.setText(QStringLiteral(" raw "));
    // Drops the signal that setText itself may have sent, so the count below belongs to the focus
    // event alone.
    changed.clear();
    QApplication::sendEvent(edit.lineEdit(), &focusIn);
    QCOMPARE(changed.count(), 1);
    // The signal carries the raw text with its spaces, unlike text(), which trims.
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral(" raw "));
}

void TestLineEdits::emptyPasteChangesNothing()
{
    CLineEditEx edit;
    edit.setText(QStringLiteral("kept"));
    // With everything selected, a paste would normally replace the text, so an empty clipboard
    // could wipe it.
    edit.selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(edit.lineEdit(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.lineEdit()->text(), QStringLiteral("kept"));
}

void TestLineEdits::extraButtons()
{
    CLineEditEx deleting;
    QSignalSpy deleted(&deleting, &CLineEditEx::signal_delete);
    deleting.addDeleteButton();
    // A second call must add neither another button nor another label.
    deleting.addDeleteButton();
    const auto deleteButtons = deleting.findChildren<CIconButtonEx *>();
    QCOMPARE(deleteButtons.size(), 1);
    QCOMPARE(deleting.findChildren<QLabel *>().size(), 1);
    deleting.setText(QStringLiteral("choice"));
    // The signal is emitted directly, so the field needn't be shown or clicked.
    emit deleteButtons.first()->clicked();
    QCOMPARE(deleted.count(), 1);
    // The button only reports the request; clearing the text is left to whoever receives the
    // signal.
    QCOMPARE(deleting.lineEdit()->text(), QStringLiteral("choice"));

    CLineEditEx password;
    QSignalSpy display(&password, &CLineEditEx::signal_display);
    password.addDisplayButton();
    password.addDisplayButton();
    const auto displayButtons = password.findChildren<CIconButtonEx *>();
    QCOMPARE(displayButtons.size(), 1);
    auto *glyph = displayButtons.first()->findChild<QPushButton *>();
    emit displayButtons.first()->clicked();
    QCOMPARE(display.count(), 1);
    // A click on the display button only sends signal_display. The echo mode changes when
    // setPasswordVisible is called, so the receiver has to do that.
    QCOMPARE(password.lineEdit()->echoMode(), QLineEdit::Normal);

    password.setPasswordVisible(true);
    // The mode was Normal already, so the glyph is the part that proves something here; the call
    // with false then changes both.
    QCOMPARE(password.lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(glyph->text(), QString(QChar(0xF671)));
    password.setPasswordVisible(false);
    QCOMPARE(password.lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(glyph->text(), QString(QChar(0xF66F)));
}

void TestLineEdits::searchGlyphs()
{
    CSearchLineEditEx search;
    search.resize(164, 38);
    search.show();
    QVERIFY(QTest::qWaitForWindowExposed(&search));
    search.initSearchButton();
    QLabel *label = searchLabel(search);
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), QString(QChar(0xE629)));

    QSignalSpy changed(&search, &CSearchLineEditEx::textChanged);
    search.setText(QStringLiteral("query"));
    // The label shows one glyph while the field is empty and another once it holds text, when a
    // click on it clears the field.
    QCOMPARE(label->text(), QString(QChar(0xE62C)));

    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(search.lineEdit()->text(), QString());
    QCOMPARE(label->text(), QString(QChar(0xE629)));
    // One signal from setText and one from the click that cleared the field.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toString(), QString());

    search.setText(QStringLiteral("again"));
    changed.clear();
    search.clearWithoutSignal();
    QCOMPARE(search.lineEdit()->text(), QString());
    QCOMPARE(changed.count(), 0);
    // The glyph must go back to the empty one even though textChanged wasn't sent.
    QCOMPARE(label->text(), QString(QChar(0xE629)));
}

void TestLineEdits::searchTypes()
{
    CSearchLineEditEx plain;
    // Taken before the type is set, to show that type 0 leaves the sheet as it was.
    const QString sheet = plain.lineEdit()->styleSheet();
    plain.setSearchType(0);
    // These fields aren't shown, so isHidden is used: it tells whether the label itself was
    // hidden, whatever its parent's state.
    QVERIFY(searchLabel(plain)->isHidden());
    QCOMPARE(plain.lineEdit()->styleSheet(), sheet);
    QVERIFY(!sheet.contains(QLatin1String("#2D3030")));

    // Types 2 and 3 must both keep the label and contain the same dark rule; contains allows the
    // rest of the sheet to differ.
    for (int type : {2, 3}) {
        CSearchLineEditEx dark;
        dark.setSearchType(type);
        QVERIFY(!searchLabel(dark)->isHidden());
        QVERIFY(dark.lineEdit()->styleSheet().contains(
            QLatin1String("background-color:#2D3030;border:1px solid #2D3030;color:#ffffff;")));
    }
}

TOVANE_TEST_MAIN(TestLineEdits, QApplication)
#include "tst_line_edits.moc"
