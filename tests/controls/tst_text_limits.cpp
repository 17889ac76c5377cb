/*
 * Checks that the length limits of InputBox and ComboboxEx never split a character made of two
 * UTF-16 units. Each data row gives a limit, a starting text and cursor, a way of entering more
 * text, and the text and cursor expected afterwards. One test body serves both controls: it picks
 * the inner QLineEdit and a setter for the control under test, enters the input, then reads the
 * result from that line edit. Limits and cursor positions count UTF-16 units, so a face takes two
 * of them.
 */
#include "comboboxex.h"
#include "controlstestkit.h"
#include "inputbox.h"
#include "testmain.h"

#include <QClipboard>
#include <QLineEdit>

using namespace ControlsTestKit;

namespace {

// U+20000, the first ideograph of CJK Extension B: two UTF-16 units.
const QString kRareIdeograph = QStringLiteral("\U00020000");

// Looks for half a character. A high unit followed by a low one is stepped over as a pair, so a
// surrogate met on its own has lost its partner: "a" plus a single high unit gives true at index
// 1, while "a" plus a whole face gives false.
bool holdsLoneSurrogate(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

} // namespace

// The length limits of the input row and the combo's edit: whatever reaches
// them (typed, pasted, set), a character of two units is kept or cut whole,
// so the text never ends in half a character.
class TestTextLimits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cutsWholeCharacters_data();
    void cutsWholeCharacters();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestTextLimits::init()
{
    m_context = installContext();
}

void TestTextLimits::cleanup()
{
    m_context.reset();
}

void TestTextLimits::cutsWholeCharacters_data()
{
    QTest::addColumn<QString>("control"); // "input" or "combo" (read-only: set only)
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("how"); // "type", "paste" or "set"
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCursor");

    QTest::newRow("input: a letter typed at the limit") << "input" << 6 << "abcdef" << 6 << "type"
                                                        << "g"
                                                        << "abcdef" << 6;
    QTest::newRow("input: a letter typed one below") << "input" << 6 << "abcde" << 5 << "type"
                                                     << "f"
                                                     << "abcdef" << 6;
    // One unit is free and the face needs two, so it is refused whole and the cursor stays.
    QTest::newRow("input: a face typed one below")
        << "input" << 6 << "abcde" << 5 << "type" << kFace << "abcde" << 5;
    QTest::newRow("input: a face typed two below fits")
        << "input" << 6 << "abcd" << 4 << "type" << kFace << "abcd" + kFace << 6;
    // The same refusal away from the end: the letters after the cursor must not be pushed out to
    // make room, and the cursor stays at 2.
    QTest::newRow("input: a face typed one below, in the middle")
        << "input" << 6 << "abcde" << 2 << "type" << kFace << "abcde" << 2;
    QTest::newRow("input: a rare ideograph typed one below")
        << "input" << 20 << QString(19, QLatin1Char('n')) << 19 << "type" << kRareIdeograph
        << QString(19, QLatin1Char('n')) << 19;
    // The paste is 8 units long and a plain cut at 6 would fall inside the face, so it goes back
    // to 5. The "x" behind the face is not pulled forward into the free unit.
    QTest::newRow("input: letters and a face pasted, the face at the boundary")
        << "input" << 6 << "" << 0 << "paste"
        << "abcde" + kFace + "x"
        << "abcde" << 5;
    // Five units are free after the "a". Two faces take four of them and the third would need two
    // more, so the text ends at 5, one below the limit.
    QTest::newRow("input: faces pasted, the last one cut whole")
        << "input" << 6 << "a" << 1 << "paste" << kFace + kFace + kFace << "a" + kFace + kFace << 5;
    // Three units are free, which is room for one face. The pasted part is shortened rather than
    // "bc", and the cursor lands behind the face at 1 + 2 = 3.
    QTest::newRow("input: faces pasted in the middle, the text after kept")
        << "input" << 6 << "abc" << 1 << "paste" << kFace + kFace + kFace << "a" + kFace + "bc"
        << 3;
    QTest::newRow("input: a face pasted at the limit exactly")
        << "input" << 6 << "ab" << 2 << "paste"
        << "cd" + kFace << "abcd" + kFace << 6;
    QTest::newRow("input: a face set at the boundary") << "input" << 6 << "" << 0 << "set"
                                                       << "abcde" + kFace << "abcde" << 5;
    QTest::newRow("input: a face set at the limit exactly")
        << "input" << 6 << "" << 0 << "set"
        << "abcd" + kFace << "abcd" + kFace << 6;
    QTest::newRow("input: letters set one over") << "input" << 6 << "" << 0 << "set"
                                                 << "abcdefg"
                                                 << "abcdef" << 6;
    // 49 letters and a pair make 51 units, one over the limit, so the whole ideograph goes.
    // Setting replaces "xy", which therefore does not count towards the length.
    QTest::newRow("input: a rare ideograph set at the boundary, over a shorter text")
        << "input" << 50 << "xy" << 1 << "set" << QString(49, QLatin1Char('n')) + kRareIdeograph
        << QString(49, QLatin1Char('n')) << 49;
    QTest::newRow("combo: a face set at the boundary") << "combo" << 6 << "" << 0 << "set"
                                                       << "abcde" + kFace << "abcde" << 5;
    QTest::newRow("combo: a face set at the limit exactly")
        << "combo" << 6 << "" << 0 << "set"
        << "abcd" + kFace << "abcd" + kFace << 6;
    QTest::newRow("combo: letters set one over") << "combo" << 6 << "" << 0 << "set"
                                                 << "abcdefg"
                                                 << "abcdef" << 6;
}

void TestTextLimits::cutsWholeCharacters()
{
    QFETCH(QString, control);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCursor);

    // Both controls are built for every row, but only the one named by the row is given a limit
    // and used.
    InputBox box;
    ComboboxEx combo;
    QLineEdit *edit = nullptr;
    std::function<void(const QString &)> setText;
    if (control == QLatin1String("input")) {
        InputBoxConfig config;
        config.maxLength = limit;
        box.init(config);
        edit = box.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        // Set through the control and not through its line edit, so that the control's own
        // handling of long text is what gets tested.
        setText = [&box](const QString &value) { box.setText(value); };
    } else {
        combo.setMaxLength(limit);
        edit = combo.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        setText = [&combo](const QString &value) { combo.setLineEditText(value); };
    }
    // The starting texts all fit their limits, so nothing is cut before the input arrives.
    setText(text);
    // Has to follow the text, because setting a text moves the cursor.
    edit->setCursorPosition(cursor);
    if (how == QLatin1String("type")) {
        typeCharacters(edit, input);
    } else if (how == QLatin1String("paste")) {
        // Pasting with the key takes the same path as a user's paste, including whatever the
        // control does with the clipboard text.
        QApplication::clipboard()->setText(input);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        setText(input);
    }
    // Checked ahead of the exact text, so that a split character is reported as such and not as a
    // mere difference.
    QVERIFY2(!holdsLoneSurrogate(edit->text()), qPrintable(edit->text().toHtmlEscaped()));
    QCOMPARE(edit->text(), expectedText);
    QCOMPARE(edit->cursorPosition(), expectedCursor);
}

TOVANE_TEST_MAIN(TestTextLimits, QApplication)
#include "tst_text_limits.moc"
