/*
 * Gives a selectable plain-text label its own copy, selection and context menu handling. The key
 * filter and the menu's copy action both end in copySelection(), which normalises the text before
 * it reaches the clipboard. The focus, leave and menu handlers ignore their events and do not call
 * QLabel's versions, so the code here decides how long a selection lasts.
 */
#include "mylabel.h"

#include "cmenuex.h"
#include "core/commonfun.h"
#include "core/wholecharacters.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>

MyLabel::MyLabel(QWidget *parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral("QLabel{font-family:'Microsoft YaHei';}"));
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label filters its own events, so eventFilter() sees Ctrl+C before QLabel's key handling
    // would copy the raw selection.
    installEventFilter(this);
}

void MyLabel::setRemoveSpaces(bool remove)
{
    m_removeSpaces = remove;
}

void MyLabel::setUserValue(int value)
{
    m_userValue = value;
}

int MyLabel::userValue() const
{
    return m_userValue;
}

void MyLabel::setToolTipText(const QString &text)
{
    setToolTip(CommonFun::escapeLessThan(text));
}

QString MyLabel::insertLineBreaks(const QString &text, int n)
{
    if (n <= 0 || text.size() <= n)
        return text;
    QString result;
    QString rest = text;
    // A line never ends between the halves of a surrogate pair; a pair longer
    // than a line is a line of its own.
    while (rest.size() > n && rest.size() > WholeCharacters::unitsAt(rest, 0)) {
        // With n = 3, "abcdefg" is cut after "abc" and "def" and gives "abc\ndef\ng". The qMax
        // takes at least one whole character, so each pass shortens the rest and the loop ends
        // even when n is 1 and a surrogate pair comes first.
        const int cut
            = qMax(WholeCharacters::fittingUnits(rest, n), WholeCharacters::unitsAt(rest, 0));
        result += rest.left(cut) + QLatin1Char('\n');
        rest.remove(0, cut);
    }
    return result + rest;
}

void MyLabel::copySelection()
{
    // simplified() trims the ends and turns each run of whitespace, line feeds included, into one
    // space. Removing plain spaces is therefore enough afterwards: "a \n b" is copied as "a b", or
    // as "ab" with m_removeSpaces set.
    QString text = selectedText().simplified();
    if (m_removeSpaces)
        text.remove(QLatin1Char(' '));
    QApplication::clipboard()->setText(text);
}

void MyLabel::slot_myCopy()
{
    QClipboard *clipboard = QApplication::clipboard();
    if (clipboard->ownsClipboard())
        clipboard->clear();
    copySelection();
}

void MyLabel::slot_setSelectAll()
{
    setSelection(0, text().size());
}

bool MyLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifier is tested as a bit, so Ctrl+Shift+C matches too. Returning true ends the
        // key press here.
        if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
            copySelection();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MyLabel::keepSelectionVisible()
{
    if (hasSelectedText())
        setSelection(selectionStart(), selectedText().size());
}

void MyLabel::focusOutEvent(QFocusEvent *event)
{
    event->ignore();
    // When the focus went to the label's own menu the selection has to survive, since the copy
    // action reads it afterwards. In any other case a zero-length selection clears it.
    if (m_menu && m_menu->isActiveWindow() && hasSelectedText())
        keepSelectionVisible();
    else
        setSelection(0, 0);
}

void MyLabel::leaveEvent(QEvent *event)
{
    event->ignore();
    keepSelectionVisible();
}

void MyLabel::contextMenuEvent(QContextMenuEvent *event)
{
    event->ignore();
    // The menu and its two actions are made at the first request and reused, so both action
    // pointers are set whenever m_menu is.
    if (!m_menu) {
        m_menu = new CMenuEx(this);
        m_menu->setMenuStyle(2);
        m_copyAction = m_menu->addAction(tr("duplicate"), this, &MyLabel::slot_myCopy,
                                         QKeySequence::Copy);
        m_selectAllAction = m_menu->addAction(tr("selectAll"), this, &MyLabel::slot_setSelectAll,
                                              QKeySequence::SelectAll);
    }
    // The selection can change between two openings, so this state is worked out anew each time.
    m_copyAction->setEnabled(hasSelectedText());
    m_selectAllAction->setEnabled(true);
    m_menu->exec(event->globalPos());
}
