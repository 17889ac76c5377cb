/*
 * Gives a QTextEdit the skin's colours and a context menu of its own. The widget filters its own
 * events and, unless told not to, styles itself afresh whenever the pointer enters or leaves, so a
 * changed skin shows up without a call from outside. The menu is built for each request from the
 * selection, clipboard and document as they are then, runs modally and is deleted afterwards.
 */
#include "ctexteditex.h"

#include "cmenuex.h"
#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "records/account/sysuidata.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextDocumentFragment>

namespace {

const QString kTemplate
    = QStringLiteral("QTextEdit{border-radius:2px;background-color:%1;border:1px solid %2;color:%3;}");
const QString kHoverTemplate = QStringLiteral("QTextEdit::hover{border: 1px solid %1;}");
const QChar kObjectReplacement(0xFFFC);

} // namespace

CTextEditEx::CTextEditEx(QWidget *parent)
    : QTextEdit(parent)
{
    QFont textFont = font();
    textFont.setFamily(QApplication::font().family());
    textFont.setPixelSize(CommonFun::scaleByDpi(12));
    setFont(textFont);
    applySkin();
    installEventFilter(this);
}

void CTextEditEx::setPasteSignalEnabled(bool enabled)
{
    m_pasteSignal = enabled;
}

void CTextEditEx::setHoverStyleDisabled(bool disabled)
{
    m_hoverStyleDisabled = disabled;
}

void CTextEditEx::applySkin()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    m_styleSheet = kTemplate.arg(skin.color59, skin.color60, PALETTE_TEXT)
        + kHoverTemplate.arg(skin.color61);
    setStyleSheet(m_styleSheet);
}

bool CTextEditEx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // With the flag set, a style sheet put on from outside is not overwritten when the pointer
        // passes.
        if (!m_hoverStyleDisabled)
            applySkin();
        // Consumed in either case, so QTextEdit does not get to handle the edit's own Enter and
        // Leave events.
        return true;
    }
    return QTextEdit::eventFilter(watched, event);
}

void CTextEditEx::contextMenuEvent(QContextMenuEvent *event)
{
    const QTextCursor cursor = textCursor();
    // Embedded pictures stand in the text as object replacement characters; a
    // selection of pictures alone holds no text to cut or copy.
    const bool selectionHasText = cursor.hasSelection()
        && !cursor.selection().toPlainText().remove(kObjectReplacement).isEmpty();
    // mimeData() can be null, hence the check below; a clipboard holding just a picture leaves
    // paste disabled.
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    const bool canPaste = clipboard && (clipboard->hasText() || clipboard->hasHtml());
    const bool hasDocument = !document()->isEmpty();

    // A child of the edit: it goes with the edit if that is deleted meanwhile.
    QPointer<CMenuEx> menu = new CMenuEx(this);
    menu->setMenuStyle(2);
    QAction *cutAction = menu->addAction(QObject::tr("cut"), this, &QTextEdit::cut);
    cutAction->setShortcut(QKeySequence::Cut);
    cutAction->setEnabled(selectionHasText);
    QAction *copyAction = menu->addAction(QObject::tr("duplicate"), this, &QTextEdit::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(selectionHasText);
    // The flag is read when the entry is chosen. Only this entry is diverted: the class leaves a
    // keyboard paste to QTextEdit.
    QAction *pasteAction = menu->addAction(QObject::tr("paste"), this, [this] {
        if (m_pasteSignal)
            emit signal_paste();
        else
            paste();
    });
    pasteAction->setEnabled(canPaste);
    QAction *clearAction = menu->addAction(QObject::tr("clear"), this, &QTextEdit::clear);
    clearAction->setEnabled(hasDocument);
    QAction *selectAllAction = menu->addAction(QObject::tr("allSelect"), this, &QTextEdit::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(hasDocument);
    menu->setContentsMargins(2, 2, 2, 2);
    // Runs a nested event loop, in which the edit itself can be destroyed. The menu then goes with
    // it and the QPointer turns null, so the delete does nothing; no member may be touched after
    // this call.
    menu->exec(event->globalPos());
    delete menu;
}
