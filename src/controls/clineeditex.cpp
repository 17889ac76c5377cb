/*
 * Wraps a line edit and passes most calls straight to it, adding skin colours, a length limit and
 * buttons placed inside the edit. Text and cursor signals of the inner edit are re-emitted, and
 * each cursor move also runs slot_cursorchanged, where the length limit is applied to what was
 * just inserted. eventFilter turns mouse and focus events of the inner edit into signals. The
 * buttons do nothing to the text themselves; their clicks leave as signal_delete and
 * signal_display for the owner to act on.
 */
#include "clineeditex.h"
#include "ui_clineeditex.h"

#include "ciconbuttonex.h"
#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "editlengthlimit.h"
#include "records/account/sysuidata.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

// The selector matches by object name, so the inner edit must keep the name lineEdit or both
// sheets stop applying.
const QString kEditTemplate = QStringLiteral(
    "QLineEdit#lineEdit{border-radius:2px;background-color:%1;border:1px solid %2;color:%3;}");
const QString kEditHoverTemplate = QStringLiteral("QLineEdit#lineEdit::hover{border: 1px solid %1;}");
const QString kSeparatorTemplate = QStringLiteral("QLabel{background-color:%1;}");
const int kPlainMenuPadding = 15;

} // namespace

CLineEditEx::CLineEditEx(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CLineEditEx)
{
    ui->setupUi(this);
    QFont font = ui->lineEdit->font();
    font.setFamily(QApplication::font().family());
    font.setPixelSize(CommonFun::scaleByDpi(12));
    ui->lineEdit->setFont(font);
    ui->lineEdit->setTextMargins(0, 1, 2, 1);
    ui->lineEdit->installEventFilter(this);
    ui->lineEdit->setMouseTracking(true);
    applySkin();
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &CLineEditEx::textChanged);
    connect(ui->lineEdit, &QLineEdit::cursorPositionChanged, this,
            &CLineEditEx::cursorPositionChanged);
    // Connected after the forwarding above, and slots run in connection order, so outside
    // listeners hear of a cursor move before the limit cuts anything.
    connect(ui->lineEdit, &QLineEdit::cursorPositionChanged, this,
            &CLineEditEx::slot_cursorchanged);
}

CLineEditEx::~CLineEditEx()
{
    // Frees only the struct of pointers. The widgets it points to are children of this one and go
    // with the QWidget destructor.
    delete ui;
}

// Reads the skin at the time of the call, so call it again after a skin change.
void CLineEditEx::applySkin()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    ui->lineEdit->setStyleSheet(kEditTemplate.arg(skin.color59, skin.color60, PALETTE_TEXT)
                                + kEditHoverTemplate.arg(skin.color61));
    // Styles the inner edit's standard context menu.
    setStyleSheet(MENU_STYLE_FRAME.arg(PALETTE_WHITE, PALETTE_LIGHT_GREY, PALETTE_TEXT)
                  + MENU_STYLE_ITEM.arg(PALETTE_TEXT).arg(kPlainMenuPadding)
                  + MENU_STYLE_ITEM_SELECTED.arg(PALETTE_LIGHT_GREY, PALETTE_TEXT)
                  + MENU_STYLE_ITEM_DISABLED.arg(PALETTE_SILVER));
}

QString CLineEditEx::text() const
{
    // Trimming comes first, so a line feed at either end disappears and does not turn into a
    // space. The textChanged signal carries the raw text, without this clean-up.
    return ui->lineEdit->text().trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void CLineEditEx::setText(const QString &text)
{
    ui->lineEdit->setText(text);
}

void CLineEditEx::clear()
{
    ui->lineEdit->clear();
}

void CLineEditEx::setPlaceholderText(const QString &text)
{
    ui->lineEdit->setPlaceholderText(text);
}

void CLineEditEx::setEchoMode(QLineEdit::EchoMode mode)
{
    ui->lineEdit->setEchoMode(mode);
}

void CLineEditEx::setReadOnly(bool readOnly)
{
    ui->lineEdit->setReadOnly(readOnly);
}

void CLineEditEx::setFrame(bool frame)
{
    ui->lineEdit->setFrame(frame);
}

void CLineEditEx::setValidator(const QValidator *validator)
{
    ui->lineEdit->setValidator(validator);
}

// Hides the non-virtual QWidget::setEnabled: a call through a QWidget pointer switches the outer
// widget instead. Buttons added to the edit are its children and are switched with it.
void CLineEditEx::setEnabled(bool enabled)
{
    ui->lineEdit->setEnabled(enabled);
}

void CLineEditEx::setContextMenuPolicy(Qt::ContextMenuPolicy policy)
{
    ui->lineEdit->setContextMenuPolicy(policy);
}

void CLineEditEx::setCursorPosition(int position)
{
    ui->lineEdit->setCursorPosition(position);
}

int CLineEditEx::cursorPosition() const
{
    return ui->lineEdit->cursorPosition();
}

void CLineEditEx::selectAll()
{
    ui->lineEdit->selectAll();
}

void CLineEditEx::clearFocus()
{
    ui->lineEdit->clearFocus();
}

void CLineEditEx::setFocus()
{
    ui->lineEdit->setFocus(Qt::OtherFocusReason);
}

QLineEdit *CLineEditEx::lineEdit() const
{
    return ui->lineEdit;
}

// Cuts the present text at once; later insertions are checked in slot_cursorchanged.
void CLineEditEx::setLimitDisplayLength(int max)
{
    EditLengthLimit::trimToLimit(ui->lineEdit, max, false);
    // Stored after the trim, so cursor moves during the trim are still measured against the
    // previous limit.
    m_limit = max;
}

void CLineEditEx::setLimitLength(int max)
{
    EditLengthLimit::trimToLimit(ui->lineEdit, max, true);
    m_limit = max;
    m_plainCounting = true;
}

void CLineEditEx::setPasswordMode()
{
    ui->lineEdit->setEchoMode(QLineEdit::Password);
    ui->lineEdit->setPlaceholderText(QObject::tr("inputorvopass"));
}

// A second call does nothing, which keeps the click connected once. A widget holds only one
// layout, so a field takes either this button or the display button.
void CLineEditEx::addDeleteButton()
{
    if (m_deleteButton)
        return;
    const QSize buttonSize = CommonFun::scaleSizeByDpi(QSize(22, 22));
    m_deleteButton = new CIconButtonEx(this);
    // Equal minimum and maximum sizes fix the size at once, so width() below is right before the
    // layout has run.
    m_deleteButton->setMinimumSize(buttonSize);
    m_deleteButton->setMaximumSize(buttonSize);
    m_deleteButton->setCursor(Qt::ArrowCursor);
    m_deleteButton->setIconText(QString(QChar(0xE62C)), 8, 0);
    if (!m_separator) {
        const QSize lineSize = CommonFun::scaleSizeByDpi(QSize(1, 18));
        m_separator = new QLabel(this);
        m_separator->setMinimumSize(lineSize);
        m_separator->setMaximumSize(lineSize);
        m_separator->setStyleSheet(kSeparatorTemplate.arg(CommonFun::getCurrentSkin().color62));
    }
    connect(m_deleteButton, &CIconButtonEx::clicked, this, &CLineEditEx::signal_delete);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 5, 0);
    layout->addStretch();
    layout->addWidget(m_separator);
    layout->addWidget(m_deleteButton);
    // Setting the layout makes the edit the parent of the separator and the button, so they lie on
    // top of its text area.
    ui->lineEdit->setLayout(layout);
    // Keeps typed text from running under the button: 1 + 22 = 23 pixels on the right before
    // scaling.
    ui->lineEdit->setTextMargins(0, 1, m_separator->width() + m_deleteButton->width(), 1);
}

// Does nothing before addDeleteButton. Hiding leaves the text margin reserved, so the text does
// not shift.
void CLineEditEx::showDeleteButton(bool show)
{
    if (m_deleteButton)
        m_deleteButton->setVisible(show);
    if (m_separator)
        m_separator->setVisible(show);
}

// Like addDeleteButton, works once per field and gives the edit its only layout.
void CLineEditEx::addDisplayButton()
{
    if (m_displayButton)
        return;
    const QSize buttonSize = CommonFun::scaleSizeByDpi(QSize(30, 30));
    m_displayButton = new CIconButtonEx(this);
    m_displayButton->setMinimumSize(buttonSize);
    m_displayButton->setMaximumSize(buttonSize);
    m_displayButton->setCursor(Qt::ArrowCursor);
    m_displayButton->setIconText(QString(QChar(0xF66F)), 16, 0);
    connect(m_displayButton, &CIconButtonEx::clicked, this, &CLineEditEx::signal_display);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 5, 0);
    layout->addStretch();
    layout->addWidget(m_displayButton);
    ui->lineEdit->setLayout(layout);
    ui->lineEdit->setTextMargins(0, 1, m_displayButton->width(), 1);
}

void CLineEditEx::setExtraWidgetVisible(bool visible)
{
    if (m_displayButton)
        m_displayButton->setVisible(visible);
}

// The echo mode changes even when there is no display button; the glyph follows only if there is
// one. Size 16 and style type 0 repeat those of addDisplayButton, so change them together.
void CLineEditEx::setPasswordVisible(bool visible)
{
    ui->lineEdit->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    if (m_displayButton)
        m_displayButton->setIconText(QString(QChar(visible ? 0xF671 : 0xF66F)), 16, 0);
}

void CLineEditEx::initSearchButton()
{
    // The unique connection keeps repeated calls from running the slot several times per text
    // change.
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &CLineEditEx::slot_changeSearchBtnImg,
            Qt::UniqueConnection);
}

void CLineEditEx::setSearchType(int type)
{
    if (type == 1)
        initSearchButton();
}

void CLineEditEx::slot_changeSearchBtnImg(QString)
{
}

// An insertion moves the cursor over the new text: three characters pasted at 5 arrive as 5 and 8.
// Plain cursor moves come through here too.
void CLineEditEx::slot_cursorchanged(int oldPosition, int newPosition)
{
    EditLengthLimit::cutInserted(ui->lineEdit, m_limit, m_plainCounting, oldPosition, newPosition);
}

bool CLineEditEx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lineEdit) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            emit signal_click();
            break;
        case QEvent::FocusIn:
            // Sends the present text again on focus, so listeners must accept a textChanged
            // without an actual change.
            if (!ui->lineEdit->text().isEmpty())
                emit textChanged(ui->lineEdit->text());
            break;
        case QEvent::FocusOut:
            emit signal_foucsout();
            break;
        case QEvent::KeyPress:
            // Pasting an empty text would still replace the selection and so delete it; consuming
            // the key press leaves the selected text alone.
            if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)
                && QApplication::clipboard()->text().isEmpty())
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
