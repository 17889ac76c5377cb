/*
 * Wraps a QLineEdit in a widget that colours it from the skin and lays a glyph label over its
 * right end. Calls are largely passed to the inner edit, whose signals come back through slots
 * here: text changes go out unless an empty text is being withheld, and cursor moves are passed on
 * and then used to cut text beyond the limit. The glyph stays hidden until a non-zero search type
 * or initSearchButton() turns it on; from then on text changes pick the glyph. Clicks are read by
 * an event filter on label and edit.
 */
#include "csearchlineeditex.h"
#include "ui_csearchlineeditex.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "editlengthlimit.h"
#include "records/account/sysuidata.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTextCodec>

namespace {

const QString kSearchEditTemplate = QStringLiteral(
    "QLineEdit#lineEdit{border-radius:2px;background-color:%1;border:1px solid %2;color:%3;}");
const QString kSearchEditHoverTemplate = QStringLiteral("QLineEdit#lineEdit::hover{border: 1px solid %1;}");
const QString kDark = QStringLiteral("#2D3030");
const QChar kSearchGlyph(0xE629);
const QChar kClearGlyph(0xE62C);

} // namespace

CSearchLineEditEx::CSearchLineEditEx(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CSearchLineEditEx)
{
    ui->setupUi(this);
    QFont font = ui->lineEdit->font();
    font.setFamily(QApplication::font().family());
    font.setPixelSize(CommonFun::scaleByDpi(12));
    ui->lineEdit->setFont(font);
    // Process-wide: from here on, conversions between QString and local 8-bit text use UTF-8 in
    // the whole application, not just in this widget.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    CommonFun::scaleWidgetByDpi(this);

    connect(ui->lineEdit, &QLineEdit::textChanged, this, &CSearchLineEditEx::slot_TextChanged);
    // Slots run in connection order, so outside listeners get the raw move before
    // slot_cursorchanged() cuts the text; a cut can move the cursor again and give them a further
    // signal.
    connect(ui->lineEdit, &QLineEdit::cursorPositionChanged, this,
            &CSearchLineEditEx::cursorPositionChanged);
    connect(ui->lineEdit, &QLineEdit::cursorPositionChanged, this,
            &CSearchLineEditEx::slot_cursorchanged);
    // Queued, so the selection changes only after the event that led to the signal has been
    // handled.
    connect(this, &CSearchLineEditEx::signal_setSelectAll, this,
            &CSearchLineEditEx::slot_setSelectAll, Qt::QueuedConnection);
    applySkin();

    const int side = CommonFun::scaleByDpi(18);
    // Created after scaleWidgetByDpi() has run, so its size and font are scaled by hand.
    m_searchLabel = new QLabel(ui->lineEdit);
    m_searchLabel->setObjectName(QStringLiteral("searchLabel"));
    m_searchLabel->setFixedSize(side, side);
    m_searchLabel->setFocusPolicy(Qt::NoFocus);
    QFont iconFont = CommonFun::getIconFont();
    iconFont.setPixelSize(CommonFun::scaleByDpi(16));
    m_searchLabel->setFont(iconFont);
    m_searchLabel->setStyleSheet(
        QStringLiteral("color:%1;").arg(CommonFun::getCurrentSkin().color53));
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 5, 2);
    layout->addStretch();
    layout->addWidget(m_searchLabel);
    ui->lineEdit->setLayout(layout);
    // Keeps the label's width free at the right, so long text does not run under the glyph; the
    // space is reserved even while the label is hidden.
    ui->lineEdit->setTextMargins(0, 1, m_searchLabel->width(), 1);
    ui->lineEdit->installEventFilter(this);
    ui->lineEdit->setMouseTracking(true);
    m_searchLabel->hide();
}

CSearchLineEditEx::~CSearchLineEditEx()
{
    delete ui;
}

void CSearchLineEditEx::applySkin()
{
    if (m_searchType == 2 || m_searchType == 3) {
        m_backgroundColour = kDark;
        m_borderColour = kDark;
        m_textColour = QStringLiteral("#ffffff");
    } else {
        const SysUIData skin = CommonFun::getCurrentSkin();
        m_backgroundColour = skin.color59;
        m_borderColour = skin.color60;
        m_textColour = PALETTE_TEXT;
    }
    const QString hover = CommonFun::getCurrentSkin().color61;
    ui->lineEdit->setStyleSheet(kSearchEditTemplate.arg(m_backgroundColour, m_borderColour, m_textColour)
                                + kSearchEditHoverTemplate.arg(hover));
}

QString CSearchLineEditEx::text() const
{
    // Trims the ends first and then turns inner line breaks into spaces; textChanged() carries the
    // text as it stands in the edit.
    return ui->lineEdit->text().trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void CSearchLineEditEx::setText(const QString &text)
{
    ui->lineEdit->setText(text);
}

void CSearchLineEditEx::clear()
{
    ui->lineEdit->clear();
}

void CSearchLineEditEx::clearWithoutSignal()
{
    // clear() emits textChanged at once, so the flag has to be down before it and up again after.
    // The glyph is updated all the same, since its slot listens to the edit directly.
    m_emitEmpty = false;
    ui->lineEdit->clear();
    ui->lineEdit->clearFocus();
    m_emitEmpty = true;
}

void CSearchLineEditEx::setPlaceholderText(const QString &text)
{
    ui->lineEdit->setPlaceholderText(text);
}

void CSearchLineEditEx::setEchoMode(QLineEdit::EchoMode mode)
{
    ui->lineEdit->setEchoMode(mode);
}

void CSearchLineEditEx::setReadOnly(bool readOnly)
{
    ui->lineEdit->setReadOnly(readOnly);
}

void CSearchLineEditEx::setFrame(bool frame)
{
    ui->lineEdit->setFrame(frame);
}

void CSearchLineEditEx::setValidator(const QValidator *validator)
{
    ui->lineEdit->setValidator(validator);
}

void CSearchLineEditEx::setEnabled(bool enabled)
{
    ui->lineEdit->setEnabled(enabled);
}

void CSearchLineEditEx::setContextMenuPolicy(Qt::ContextMenuPolicy policy)
{
    ui->lineEdit->setContextMenuPolicy(policy);
}

void CSearchLineEditEx::setCursorPosition(int position)
{
    ui->lineEdit->setCursorPosition(position);
}

int CSearchLineEditEx::cursorPosition() const
{
    return ui->lineEdit->cursorPosition();
}

void CSearchLineEditEx::selectAll()
{
    ui->lineEdit->selectAll();
}

void CSearchLineEditEx::clearFocus()
{
    ui->lineEdit->clearFocus();
}

QLineEdit *CSearchLineEditEx::lineEdit() const
{
    return ui->lineEdit;
}

void CSearchLineEditEx::setLimitDisplayLength(int max)
{
    // Counts display width: a limit of 14 takes 14 Latin letters or 7 common ideographs.
    EditLengthLimit::trimToLimit(ui->lineEdit, max, false);
    m_limit = max;
}

void CSearchLineEditEx::setLimitLength(int max)
{
    // Counts UTF-16 units, and m_plainCounting makes the later cuts in slot_cursorchanged() count
    // the same way.
    EditLengthLimit::trimToLimit(ui->lineEdit, max, true);
    m_limit = max;
    m_plainCounting = true;
}

void CSearchLineEditEx::setPasswordMode()
{
    ui->lineEdit->setEchoMode(QLineEdit::Password);
    ui->lineEdit->setPlaceholderText(QObject::tr("inputorvopass"));
}

void CSearchLineEditEx::initSearchButton()
{
    // setSearchType() comes here for every non-zero type; the unique connection keeps the slot
    // from running twice per change.
    connect(ui->lineEdit, &QLineEdit::textChanged, this,
            &CSearchLineEditEx::slot_changeSearchBtnImg, Qt::UniqueConnection);
    if (m_searchLabel) {
        m_searchLabel->installEventFilter(this);
        m_searchLabel->setCursor(Qt::ArrowCursor);
        setGlyph(m_searchGlyphEnabled ? QString(kSearchGlyph) : QString(), 16);
        m_searchLabel->setVisible(true);
    }
}

void CSearchLineEditEx::setSearchGlyphEnabled(bool enabled)
{
    // Only stores the flag; the label follows at the next initSearchButton() or text change, so
    // set it before the search type.
    m_searchGlyphEnabled = enabled;
}

void CSearchLineEditEx::setSearchType(int type)
{
    // Stored first because applySkin() reads it; type 0 leaves button and colours as they are.
    m_searchType = type;
    if (type == 0)
        return;
    initSearchButton();
    applySkin();
}

void CSearchLineEditEx::setGlyph(const QString &glyph, int pixelSize)
{
    QFont iconFont = CommonFun::getIconFont();
    iconFont.setPixelSize(CommonFun::scaleByDpi(pixelSize));
    m_searchLabel->setFont(iconFont);
    m_searchLabel->setText(glyph);
}

void CSearchLineEditEx::slot_changeSearchBtnImg(QString text)
{
    if (!m_searchLabel)
        return;
    if (!text.isEmpty())
        setGlyph(QString(kClearGlyph), 14);
    else if (m_searchGlyphEnabled)
        setGlyph(QString(kSearchGlyph), 16);
    else
        m_searchLabel->setText(QString());
}

void CSearchLineEditEx::slot_cursorchanged(int oldPosition, int newPosition)
{
    // Plain cursor moves come here too and cut nothing while the text fits; that also ends the
    // nested call which a cut causes by setting the text again.
    EditLengthLimit::cutInserted(ui->lineEdit, m_limit, m_plainCounting, oldPosition, newPosition);
}

void CSearchLineEditEx::slot_setSelectAll()
{
    if (ui->lineEdit->hasSelectedText())
        ui->lineEdit->deselect();
    else
        ui->lineEdit->selectAll();
}

void CSearchLineEditEx::slot_TextChanged(QString text)
{
    if (m_emitEmpty || !text.isEmpty())
        emit textChanged(text);
}

bool CSearchLineEditEx::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_searchLabel) {
            // Clearing goes through the edit's textChanged, so listeners hear of it and the glyph
            // is chosen anew.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                && !ui->lineEdit->text().isEmpty())
                ui->lineEdit->clear();
        } else if (watched == ui->lineEdit) {
            emit signal_click();
        }
    }
    return QWidget::eventFilter(watched, event);
}
