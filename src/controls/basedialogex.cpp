/*
 * Builds and runs one frameless dialog whose type number picks a size and one of four pages, and
 * whose flag bits pick the visible buttons. Both constructors go through setUp, which creates the
 * form, lays it out with initDialog and then connects the buttons; open lays it out again, exec
 * does not. The layout fills the widgets from the stored members, so a text set on a widget alone
 * is lost at the next layout. The dialog ends through accept, reject, done or close, and the
 * result set there is what exec returns. Deletion goes through deleteLater, so a caller can still
 * read the members right after exec.
 */
#include "basedialogex.h"
#include "ui_basedialogex.h"

#include "core/commonfun.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

namespace {

// The selectors are object names from the form, so renaming a widget there silently drops its
// rule. Sizes are unscaled; applyStyleSheet scales them.
const QString kDialogStyleSheet = QStringLiteral(
    "QLabel#titleLabel{font-size: 14px;color: #000000;}"
    "QLabel#m_labContent{font-size: 12px;color: #585858;}"
    "QLabel#m_labEditName{font-size: 14px;color: #000000;}"
    "QLabel#setNameLabel{font-size: 14px;color: #000000;}"
    "QLabel#m_laberror{font-size: 10px;color: #999999;}"
    "QTextEdit#m_textBrowserTipString{font-size: 14px;color: #000000;background: transparent;"
    "border-width: 0px;}"
    "QWidget#widget{background:transparent;}");
const QString kIconTemplate = QStringLiteral("QLabel{image: url(Resources/images/CommonCtrls/%1);}");
const QString kLogoIcon = QStringLiteral("QLabel{image: url(Resources/images/icon/g_ic_logo_graphic.png);}");
// Not a page to visit: slot_linkActivated compares a clicked link with this text and copies
// m_copyText when they match.
const QString kCopyMarker = QStringLiteral("http://copy");

// Bits of m_flags, also used singly as the button number in setButtonText and setDefaultButton.
// The member default 14 is 2 + 4 + 8: close, OK and Cancel.
enum Button { MinButton = 1, CloseButton = 2, OkButton = 4, CancelButton = 8, IgnoreButton = 16,
              NoRemindBox = 32, RepairButton = 64 };

} // namespace

BaseDialogEx::BaseDialogEx(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::BaseDialogEx)
{
    setUp();
}

BaseDialogEx::BaseDialogEx(QWidget *parent, const QString &title, const QString &content,
                           int type, int flags, int icon)
    : QDialog(parent)
    , ui(new Ui::BaseDialogEx)
    , m_title(title)
    , m_content(content)
    , m_icon(icon)
    , m_type(type)
    , m_flags(flags)
{
    // Must follow the member initialisers, because setUp lays the dialog out from the title,
    // content, type, flags and icon.
    setUp();
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setWindowTitle(title);
}

BaseDialogEx::~BaseDialogEx()
{
    delete ui;
}

void BaseDialogEx::setUp()
{
    ui->setupUi(this);
    // Set before initDialog, which hands the limit to the input line.
    m_inputLimit = 32;
    initDialog();
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &BaseDialogEx::slot_Close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &BaseDialogEx::slot_Close);
    connect(ui->btnMin, &CIconButtonEx::clicked, this, &BaseDialogEx::slot_Min);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &BaseDialogEx::slot_Min);
    connect(ui->m_btnOk, &PushButtonEx::clicked, this, &BaseDialogEx::slot_Ok);
    connect(ui->m_btnCancle, &PushButtonEx::clicked, this, &BaseDialogEx::slot_Cancle);
    connect(ui->m_btnIgnore, &PushButtonEx::clicked, this, &BaseDialogEx::slot_Ignore);
    connect(ui->m_btnRepair, &PushButtonEx::clicked, this, &BaseDialogEx::slot_repair);
    connect(ui->m_labContent, &QLabel::linkActivated, this, &BaseDialogEx::slot_linkActivated);
    // An auto-default button that has the focus clicks itself on Enter. With this off, Enter on a
    // focused button that is not the default reaches keyPressEvent and takes the OK path.
    ui->m_btnOk->setAutoDefault(false);
    ui->m_btnCancle->setAutoDefault(false);
    ui->m_btnIgnore->setAutoDefault(false);
    ui->m_btnRepair->setAutoDefault(false);
    ui->btnMin->setAutoDefault(false);
    ui->btnClose->setAutoDefault(false);
}

// Runs once from setUp and again on every open. The order matters: the type sets the raw size,
// scaling follows, and showPage comes last because it fits the text to the label's final width.
void BaseDialogEx::initDialog()
{
    // Changing the window flags hides a visible window, so a caller that runs this on a shown
    // dialog has to show it again.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);

    ui->m_lineEdit->setLimitDisplayLength(m_inputLimit);
    ui->titleLabel->setText(m_title);
    ui->backWidget->setSemiTransparent(false);

    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(QObject::tr("close"));
    ui->btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    ui->btnMin->setToolTip(QObject::tr("min"));
    ui->macMinMaxWidget->hide();

    applyTypeSize();
    // The form's own sizes are scaled once; later runs (open) scale only the
    // size the type table has just set again.
    if (!m_scaled) {
        // A second pass over the whole form would enlarge the already scaled widgets again, hence
        // the m_scaled guard.
        CommonFun::scaleWidgetByDpi(this);
        m_scaled = true;
    } else {
        // setFixedSize makes minimum and maximum equal, so minimumSize() is the raw size that
        // applyTypeSize has just set.
        setFixedSize(CommonFun::scaleSizeByDpi(minimumSize()));
    }
    applyStyleSheet();
    applyIcon();
    applyButtonFlags();
    showPage();
}

// Sets the window size in unscaled pixels, so it has to run before the scaling step in initDialog.
// A type outside the table returns early and keeps the size and band it had.
void BaseDialogEx::applyTypeSize()
{
    int titleHeight = 0;
    switch (m_type) {
    case 180:
        // Each further line adds 20 to window and band alike: one line gives 158 and 100, three
        // lines give 198 and 140, so 58 pixels stay free below the band.
        setFixedSize(288, 158 + 20 * (m_lineCount - 1));
        titleHeight = 20 * m_lineCount + 80;
        break;
    case 190:
        ui->titleLabel->setStyleSheet(QStringLiteral(
            "QLabel#titleLabel{font: bold; font-size: 14px;font-family:'微软雅黑';color: #333333;}"));
        setFixedSize(288, 192);
        titleHeight = 36;
        break;
    case 200:
        setFixedSize(288, 158);
        titleHeight = 100;
        break;
    case 260:
        setFixedSize(548, 308);
        titleHeight = 250;
        break;
    case 275:
        setFixedSize(243, 328);
        // As for the other types, the band ends where the buttons' row
        // begins: at 185 it ran across the middle of the reply box.
        titleHeight = 328 - 6 - 50;
        break;
    default:
        return;
    }
    // The back widget's form minimum (288 x 158) must not push the narrower
    // type 275 out of its own window.
    ui->backWidget->setMinimumSize(qMin(288, minimumWidth()), qMin(158, minimumHeight()));
    ui->backWidget->setTitleHeight(titleHeight);
}

void BaseDialogEx::applyIcon()
{
    // The order is the meaning of the icon number: 1 is the first file, so icon 3 takes files[2],
    // the question picture. Any other number, such as the default 0, hides the label.
    static const char *const files[] = {"keim_dialog_icon_fail.png", "keim_dialog_icon_info.png",
                                        "keim_dialog_icon_question.png",
                                        "keim_dialog_icon_success.png",
                                        "keim_dialog_icon_warning.png"};
    if (m_icon >= 1 && m_icon <= 5) {
        ui->m_labtipIcon->setStyleSheet(kIconTemplate.arg(QLatin1String(files[m_icon - 1])));
        ui->m_labtipIcon->show();
    } else {
        ui->m_labtipIcon->hide();
    }
}

void BaseDialogEx::applyButtonFlags()
{
    ui->btnMin->setVisible(m_flags & MinButton);
    ui->btnClose->setVisible(m_flags & CloseButton);
    ui->macMinMaxWidget->setCloseButtonVisible(m_flags & CloseButton);
    ui->m_btnOk->setVisible(m_flags & OkButton);
    ui->m_btnCancle->setVisible(m_flags & CancelButton);
    ui->m_btnIgnore->setVisible(m_flags & IgnoreButton);
    ui->m_checkBox->setVisible(m_flags & NoRemindBox);
    ui->m_btnRepair->setVisible(m_flags & RepairButton);
    // OK gets style 0 only when it stands beside Cancel or Ignore; flags 14 qualify, flags 6
    // (close and OK) do not. Repair does not count here.
    if ((m_flags & OkButton) && (m_flags & (CancelButton | IgnoreButton)))
        ui->m_btnOk->setStyleType(0);
}

// Maps the type to a page: 180 to 0, 200 to 1, 275 to 2, 190 and 260 to 3. An unlisted type keeps
// the page that is current.
void BaseDialogEx::showPage()
{
    switch (m_type) {
    case 180: {
        ui->bodyPages->setCurrentIndex(0);
        QString wrapped;
        const bool wraps = CommonFun::fitTextToLabel(m_content, ui->m_labContent, &wrapped, 0);
        // The wrapped text replaces the original, so a later open and adjustPromptSize both start
        // from text that already has its line breaks.
        m_content = wrapped;
        ui->m_labContent->setText(wrapped);
        ui->m_labContent->setAlignment(wraps ? Qt::AlignLeft | Qt::AlignTop
                                             : Qt::AlignTop | Qt::AlignHCenter);
        ui->m_labContent->move(CommonFun::scaleByDpi(20), CommonFun::scaleByDpi(15));
        break;
    }
    case 190:
    case 260:
        ui->bodyPages->setCurrentIndex(3);
        ui->m_textBrowserTipString->setPlainText(m_content);
        ui->m_textBrowserTipString->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
        ui->m_textBrowserTipString->setStyleSheet(
            m_type == 190 ? QStringLiteral("QTextBrowser#m_textBrowserTipString{font-size: 12px;"
                                           "font-family:'微软雅黑';color: #333333;}")
                          : QStringLiteral("background:transparent;"));
        // Only swaps the picture. applyIcon has already decided whether the label shows, so the
        // logo appears only with an icon number from 1 to 5.
        ui->m_labtipIcon->setStyleSheet(kLogoIcon);
        break;
    case 200:
        ui->bodyPages->setCurrentIndex(1);
        ui->m_labEditName->setText(m_content);
        ui->m_lineEdit->setText(m_strEditText);
        // With the preset text selected, the first key typed replaces it.
        ui->m_lineEdit->selectAll();
        ui->m_laberror->setText(m_strErrorText);
        ui->m_lineEdit->setFocus();
        break;
    case 275:
        ui->bodyPages->setCurrentIndex(2);
        ui->setNameLabel->setText(m_content);
        ui->setContentEdit->setPlainText(m_strEditText);
        ui->setContentEdit->setFocus();
        break;
    default:
        break;
    }
}

void BaseDialogEx::applyStyleSheet()
{
    setStyleSheet(CommonFun::scaleStyleSheetByDpi(kDialogStyleSheet));
}

int BaseDialogEx::execDialog()
{
    const int result = exec();
    return result != 0 ? result : 0;
}

int BaseDialogEx::exec()
{
    return QDialog::exec();
}

// Lays the dialog out again first, so m_strEditText and m_strErrorText assigned after construction
// reach the widgets.
void BaseDialogEx::open()
{
    initDialog();
    QDialog::open();
}

// Takes one button number, not a mask: 12 (OK and Cancel together) matches no case and does
// nothing. The size is in unscaled pixels and is ignored for the check box.
void BaseDialogEx::setButtonText(int which, const QString &text, const QSize &size)
{
    const QSize scaled = CommonFun::scaleSizeByDpi(size);
    switch (which) {
    case OkButton:
        ui->m_btnOk->setText(text);
        ui->m_btnOk->setFixedSize(scaled);
        break;
    case CancelButton:
        ui->m_btnCancle->setText(text);
        ui->m_btnCancle->setFixedSize(scaled);
        // Labelling Cancel also makes it the default button, so call setDefaultButton after this
        // to choose another.
        ui->m_btnCancle->setDefault(true);
        break;
    case IgnoreButton:
        ui->m_btnIgnore->setText(text);
        ui->m_btnIgnore->setFixedSize(scaled);
        break;
    case NoRemindBox:
        ui->m_checkBox->setText(text);
        break;
    case RepairButton:
        ui->m_btnRepair->setText(text);
        ui->m_btnRepair->setFixedSize(scaled);
        break;
    default:
        break;
    }
}

// Focus and default are separate here: except for Repair the focus goes to OK, whichever button
// becomes the default. For Repair the focus goes to Repair and the default to Cancel.
void BaseDialogEx::setDefaultButton(int which)
{
    switch (which) {
    case MinButton:
        ui->m_btnOk->setFocus(Qt::OtherFocusReason);
        ui->btnMin->setDefault(true);
        break;
    case CloseButton:
        ui->m_btnOk->setFocus(Qt::OtherFocusReason);
        ui->btnClose->setDefault(true);
        break;
    case OkButton:
        ui->m_btnOk->setFocus(Qt::OtherFocusReason);
        ui->m_btnOk->setDefault(true);
        break;
    case CancelButton:
        ui->m_btnOk->setFocus(Qt::OtherFocusReason);
        ui->m_btnCancle->setDefault(true);
        break;
    case IgnoreButton:
        ui->m_btnOk->setFocus(Qt::OtherFocusReason);
        ui->m_btnIgnore->setDefault(true);
        break;
    case RepairButton:
        ui->m_btnRepair->setFocus(Qt::OtherFocusReason);
        ui->m_btnCancle->setDefault(true);
        break;
    default:
        break;
    }
}

void BaseDialogEx::setDeleteOnAccept(bool deleteOnAccept)
{
    m_deleteOnAccept = deleteOnAccept;
}

void BaseDialogEx::setInputLimit(int max, bool wide)
{
    if (wide)
        ui->m_lineEdit->setLimitDisplayLength(max);
    else
        ui->m_lineEdit->setLimitLength(max);
    m_inputLimit = max;
}

// Updates the one-line box at once; the multi-line box takes m_strEditText only when showPage
// runs.
void BaseDialogEx::setEditText(const QString &text)
{
    m_strEditText = text;
    ui->m_lineEdit->setText(text);
    ui->m_lineEdit->selectAll();
}

void BaseDialogEx::setCheckBoxText(const QString &text)
{
    ui->m_checkBox->setText(text);
}

// Changes the label but not m_content, so the next open shows the stored content again and
// adjustPromptSize still measures the stored one.
void BaseDialogEx::setContentText(const QString &text)
{
    ui->m_labContent->setText(text);
}

void BaseDialogEx::setCopyText(const QString &text)
{
    m_copyText = text;
}

// The flag is tested first, so a box this dialog was not asked to show counts as unchecked.
bool BaseDialogEx::isNoRemindChecked() const
{
    return (m_flags & NoRemindBox) && ui->m_checkBox->isChecked();
}

// Stores the count for any type, but only the prompt (180) is resized. A later open sizes the
// window from the stored count through applyTypeSize instead.
void BaseDialogEx::setLineCount(int count)
{
    m_lineCount = count;
    if (m_type != 180)
        return;
    int height = 20 * m_lineCount + 80;
    const QFontMetrics labelMetrics(ui->m_labContent->font());
    const int byLines = (ui->m_labContent->margin() + labelMetrics.lineSpacing()) * m_lineCount + 35;
    const int byLabel = ui->m_labContent->height() + 35;
    const int total = ui->titleWidget->height() + ui->bottomWidget->height() + qMax(byLines, byLabel);
    // The line formula is a floor: three lines give 140, but if the title row, button row and text
    // need 170, the height is 170 and the window becomes 176 before scaling.
    height = qMax(height, total);
    setFixedSize(CommonFun::scaleSizeByDpi(QSize(288, height + 6)));
    ui->backWidget->setTitleHeight(height - ui->bottomWidget->height());
}

void BaseDialogEx::adjustPromptSize()
{
    if (m_type != 180)
        return;
    QFont font(QStringLiteral("Microsoft YaHei"));
    // Matches the 12px that the style sheet gives the content label, scaled the same way, so the
    // wrapping is measured at the size that is drawn.
    font.setPixelSize(CommonFun::scaleByDpi(12));
    const QString wrapped = CommonFun::wrapTextToWidth(ui->m_labContent->width(), m_content,
                                                       QFontMetrics(font), 0);
    setLineCount(wrapped.count(QLatin1Char('\n')));
}

void BaseDialogEx::slot_Close()
{
    emit signal_CloseBtnClicked();
    // Ends in closeEvent below, which does not call reject, so the result stays as it was.
    close();
}

void BaseDialogEx::slot_Min()
{
    showMinimized();
}

void BaseDialogEx::slot_Ok()
{
    // Emitted before m_strEditText is refreshed: a directly connected slot still reads the earlier
    // text there.
    emit signal_OkBtnClicked();
    m_strEditText = ui->m_lineEdit->text();
    if (ui->m_checkBox->isVisibleTo(this) && ui->m_checkBox->isChecked()) {
        // done sets result 3 and hides the dialog without a close event. The close() after it runs
        // closeEvent, which handles delete-on-accept on this path and leaves the 3 alone.
        done(3);
        close();
        return;
    }
    // accept hides without a close event, so closeEvent does not run and the deletion has to be
    // requested here.
    accept();
    if (m_deleteOnAccept)
        deleteLater();
}

void BaseDialogEx::slot_Cancle()
{
    emit signal_CancleBtnClicked();
    // Sets result 0 and sends no close event, so delete-on-accept has no effect and the owner
    // keeps the dialog.
    reject();
}

void BaseDialogEx::slot_Ignore()
{
    // Survives the close because closeEvent leaves the result alone; reject would set it back to
    // 0.
    setResult(2);
    close();
}

void BaseDialogEx::slot_repair()
{
    emit signal_RepairBtnClicked();
    accept();
    // Does not look at m_deleteOnAccept, so the dialog must not live on the stack or be reused
    // after a repair.
    deleteLater();
}

void BaseDialogEx::slot_linkActivated(QString link)
{
    // Line breaks inside the address are dropped before the comparison, so a marker split over two
    // lines still matches.
    link = link.trimmed().remove(QLatin1Char('\n'));
    if (link != kCopyMarker) {
        QDesktopServices::openUrl(QUrl(link));
        return;
    }
    QClipboard *clipboard = QApplication::clipboard();
    if (clipboard->ownsClipboard())
        clipboard->clear();
    clipboard->setText(m_copyText);
    // Success is judged by reading the clipboard back, since another program may hold it. The
    // outcome replaces the whole message, including the link.
    ui->m_labContent->setText(clipboard->text() == m_copyText ? tr("copymailAddressSuccess")
                                                              : tr("copyMailAddressFail"));
}

void BaseDialogEx::keyPressEvent(QKeyEvent *event)
{
    // Runs before the base handler on purpose of order: slot_Ok hides the dialog, so the base
    // finds no visible default button to click as well. Deletion is deferred, so the object is
    // still valid for that call. The base also turns Escape into reject.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)
        slot_Ok();
    QDialog::keyPressEvent(event);
}

void BaseDialogEx::closeEvent(QCloseEvent *)
{
    // The base handler is left out on purpose: closing keeps the current
    // result (0, or 2 after Ignore).
    if (m_deleteOnAccept)
        deleteLater();
}

void BaseDialogEx::mousePressEvent(QMouseEvent *event)
{
    // Remembers where inside the window the drag began. A null offset means no drag, which is what
    // mouseMoveEvent tests.
    if (event->button() == Qt::LeftButton
        && QRect(0, 0, width(), ui->backWidget->height()).contains(event->pos()))
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void BaseDialogEx::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragOffset.isNull()) {
        // Keeps the grabbed point under the cursor: pressed at (500, 300) with the window at (400,
        // 250), the offset is (100, 50), and a move to (520, 310) puts the window at (420, 260).
        const QPoint target = event->globalPos() - m_dragOffset;
        if (!target.isNull())
            move(target);
    }
    QDialog::mouseMoveEvent(event);
}

void BaseDialogEx::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = QPoint();
    QDialog::mouseReleaseEvent(event);
}
