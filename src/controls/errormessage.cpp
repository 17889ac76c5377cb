/*
 * Serves several prompts with one frameless dialog: message, confirmation, three kinds of text
 * input and a hot-key notice. An entry point picks a page of the stacked widget, sets title and
 * buttons, and then blocks in exec(); only the hot-key notice is shown without blocking. The
 * buttons record the answer in m_bAccepted and close the dialog. The input prompts return the text
 * whether it was confirmed or not, so that flag has to be consulted as well. Text slots switch the
 * accept button and hold the reply to its limit, and an event filter handles presses and Ctrl+V on
 * the inner widgets.
 */
#include "errormessage.h"
#include "ui_errormessage.h"

#include "core/commonfun.h"
#include "editlengthlimit.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace {

const QString kStyleSheet = QStringLiteral(
    "QLabel{font-family:'微软雅黑';}QLabel{font-size:12px;color:#585858;}"
    "QLabel#titlelabel{font-size:14px;color:#000000;}"
    "QLabel#msgLabel{font-size:12px;color:#585858;}"
    "QLabel#autoReplyLabel{font-size:12px;color:#585858;}"
    "QLabel#label_11{font-size:12px;color:#2AB0FF;}"
    "QLabel#label_11:hover{font-size:12px;color:#0066FF;text-decoration:underline;}"
    "a:link{font-size:12px;color:#FF0000;}"
    "a:hover{font-size:12px;color:#FF0000; text - decoration: underline;}");
const QString kLinkTemplate = QStringLiteral(
    "<html><head/><body><p><a href=\"%1\"><span style=\"text-decoration: underline; "
    "color:#00A680;\">%2</span></a></p></body></html>");
// Both limits are display widths: 200 holds 100 common ideographs, and 14 holds 7 of them or 14
// Latin letters.
const int kReplyLimit = 200;
const int kTagLimit = 14;

// The values are the page indices of the form's stacked widget, so its pages must not be reordered
// without changing these.
enum Page { MessagePage = 0, TextPage = 1, LinePage = 2, TagPage = 3, HotKeyPage = 4 };

// The composite buttons wrap a real QPushButton, looked up by name. The constructor uses the
// result directly, so a child named btnEx must exist in both buttons.
QPushButton *innerButton(QWidget *button)
{
    return button->findChild<QPushButton *>(QStringLiteral("btnEx"));
}

} // namespace

ErrorMessage::ErrorMessage(const QString &acceptText, const QString &closeText, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ErrorMessage)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    ui->backWidget->setTitleHeight(35);
    ui->btnClose->setFont(CommonFun::getIconFont());
    applyStyleSheet();

    connect(ui->acceptBtn, &PushButtonEx::clicked, this, &ErrorMessage::slot_clickedAccptBtn);
    connect(ui->closeBtn, &PushButtonEx::clicked, this, &ErrorMessage::slot_clickedCloseBtn);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &ErrorMessage::slot_clickedCloseBtn);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &ErrorMessage::slot_clickedCloseBtn);
    // Two overloads share the name: the one without arguments trims the multi-line reply, the one
    // with a string switches the accept button.
    connect(ui->AutoReplytextEdit, &QTextEdit::textChanged, this,
            qOverload<>(&ErrorMessage::slot_textChanged));
    connect(ui->AddLineEdit, &CLineEditEx::textChanged, this,
            qOverload<const QString &>(&ErrorMessage::slot_textChanged));
    connect(ui->label_11, &QLabel::linkActivated, this, &ErrorMessage::slot_linkActivated);

    // Presses and keys reach the inner widgets, so those are watched as well.
    for (QObject *watched : {static_cast<QObject *>(ui->acceptBtn), static_cast<QObject *>(ui->closeBtn),
                             static_cast<QObject *>(ui->AddLineEdit),
                             static_cast<QObject *>(innerButton(ui->acceptBtn)),
                             static_cast<QObject *>(innerButton(ui->closeBtn)),
                             static_cast<QObject *>(ui->AddLineEdit->lineEdit())})
        watched->installEventFilter(this);

    ui->btnClose->setAutoDefault(false);
    ui->acceptBtn->setAutoDefault(false);
    ui->acceptBtn->setText(acceptText);
    ui->acceptBtn->setStyleType(0);
    ui->closeBtn->setAutoDefault(false);
    ui->closeBtn->setText(closeText);
    ui->lblLink->hide();
    CommonFun::scaleWidgetByDpi(this);
    // The tag prompt relies on this disabled start and gets the button only once something is
    // typed; the other prompts that show the button enable it themselves.
    ui->acceptBtn->setEnabled(false);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
}

ErrorMessage::~ErrorMessage()
{
    delete ui;
}

void ErrorMessage::setButtonText(const QString &acceptText, const QString &closeText)
{
    ui->acceptBtn->setText(acceptText);
    ui->closeBtn->setText(closeText);
}

void ErrorMessage::setDefaultButton(bool accept)
{
    (accept ? ui->acceptBtn : ui->closeBtn)->setDefault(true);
}

void ErrorMessage::setSkinData(const SysUIData &skin)
{
    ui->backWidget->setSkinData(skin);
}

void ErrorMessage::applyStyleSheet()
{
    // Scales the unscaled constant each time, so repeated calls do not multiply the factor.
    setStyleSheet(CommonFun::scaleStyleSheetByDpi(kStyleSheet));
}

void ErrorMessage::setLink(const QString &text, const QString &url)
{
    // The link label is hidden until this call, which has to come before a blocking prompt to be
    // seen in it. Both strings are escaped, so a quote or an angle bracket does not break the
    // markup.
    ui->lblLink->setOpenExternalLinks(true);
    ui->lblLink->setText(kLinkTemplate.arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
    ui->lblLink->show();
}

void ErrorMessage::showContent(const QString &content)
{
    ui->msgLabel->setText(content);
    ui->msgLabel->setOpenExternalLinks(true);
    ui->msgLabel->show();
}

void ErrorMessage::showMessage(const QString &title, const QString &content)
{
    // A plain message has one button, the close button renamed, so pressing it leaves m_bAccepted
    // false.
    ui->acceptBtn->hide();
    ui->stackedWidget->setCurrentIndex(MessagePage);
    ui->closeBtn->setText(tr("sure"));
    ui->titlelabel->setText(title);
    showContent(content);
    // Short messages stay on one line; wrapping is switched on only past this width.
    if (ui->msgLabel->width() > 259)
        ui->msgLabel->setWordWrap(true);
    ui->closeBtn->setDefault(true);
    exec();
}

void ErrorMessage::showConfirmMessage(const QString &title, const QString &content)
{
    ui->stackedWidget->setCurrentIndex(MessagePage);
    ui->acceptBtn->show();
    ui->acceptBtn->setEnabled(true);
    ui->titlelabel->setText(title);
    showContent(content);
    // The match is on translated text, so the content has to come from the same translation to get
    // the other button label.
    if (content.contains(tr("lookupHistoryMsg")))
        ui->acceptBtn->setText(tr("readrecord"));
    ui->acceptBtn->setDefault(true);
    exec();
}

QString ErrorMessage::showTextInput(const QString &title, const QString &text)
{
    ui->stackedWidget->setCurrentIndex(TextPage);
    ui->acceptBtn->show();
    ui->acceptBtn->setEnabled(true);
    ui->titlelabel->setText(title);
    // Setting the text fires slot_textChanged(), so a reply longer than the limit is cut before
    // the prompt runs.
    ui->AutoReplytextEdit->setPlainText(text);
    ui->acceptBtn->setDefault(true);
    // A prompt with a parent goes with it, also while it runs.
    QPointer<ErrorMessage> self(this);
    exec();
    return self ? ui->AutoReplytextEdit->toPlainText().trimmed() : QString();
}

QString ErrorMessage::showLineInput(const QString &title)
{
    ui->stackedWidget->setCurrentIndex(LinePage);
    ui->lineEdit->show();
    ui->acceptBtn->setEnabled(false);
    // Made on each call, hence unique: a second prompt on the same dialog must not add a second
    // connection.
    connect(ui->lineEdit, &CLineEditEx::textChanged, this,
            qOverload<const QString &>(&ErrorMessage::slot_textChanged), Qt::UniqueConnection);
    ui->acceptBtn->show();
    ui->acceptBtn->setEnabled(true);
    ui->titlelabel->setText(title);
    ui->lineEdit->clear();
    ui->acceptBtn->setDefault(true);
    ui->lineEdit->setFocus();
    QPointer<ErrorMessage> self(this);
    exec();
    return self ? ui->lineEdit->text() : QString();
}

QString ErrorMessage::showTagInput(const QString &title)
{
    m_pageMode = TagPageMode;
    ui->lblerror->hide();
    ui->AddLineEdit->setLimitDisplayLength(kTagLimit);
    ui->stackedWidget->setCurrentIndex(TagPage);
    ui->acceptBtn->show();
    ui->titlelabel->setText(title);
    ui->AddLineEdit->setPlaceholderText(tr("tagsevenwords"));
    ui->acceptBtn->setDefault(true);
    QPointer<ErrorMessage> self(this);
    exec();
    return self ? ui->AddLineEdit->text() : QString();
}

void ErrorMessage::showKeywordTip()
{
    ui->stackedWidget->setCurrentIndex(MessagePage);
    ui->acceptBtn->hide();
    ui->AutoReplytextEdit->hide();
    ui->closeBtn->setText(tr("sure"));
    ui->titlelabel->setText(tr("tip"));
    showContent(tr("inputkeyword"));
    if (ui->msgLabel->width() > 241)
        ui->msgLabel->setWordWrap(true);
    ui->closeBtn->setDefault(true);
    exec();
}

void ErrorMessage::setHotKeyTexts(bool keepScreenCutPeriod)
{
    switch (m_hotKeyKind) {
    case 0:
        ui->label_8->setText(tr("yourPickMsgHotKeyUsedAndRevise"));
        ui->label_9->setText(tr("makeSureFunction"));
        break;
    case 1:
        ui->label_8->setText(tr("yourScreenCutHotKeyUsedAndRevise"));
        ui->label_9->setText(tr("makeSureFunction"));
        break;
    case 2:
        ui->label_8->setText(tr("yourHotKeyUsedAndRevise"));
        ui->label_9->setText(tr("makeSureCanBeUsed"));
        break;
    default:
        return;
    }
    ui->label_11->setText(tr("modifyhotkey"));
    // On a language change label_10 is left alone for kind 1; in the other cases it gets the
    // period.
    if (!(keepScreenCutPeriod && m_hotKeyKind == 1))
        ui->label_10->setText(tr("period"));
}

void ErrorMessage::showHotKeyConflict(const QString &title, int kind)
{
    // Kept for changeEvent(), which rebuilds the page from them; the kind also has to be set
    // before setHotKeyTexts() reads it.
    m_hotKeyKind = kind;
    m_hotKeyTitle = title;
    ui->acceptBtn->hide();
    if (kind >= 0 && kind <= 2) {
        setHotKeyTexts(false);
        ui->stackedWidget->setCurrentIndex(HotKeyPage);
    }
    ui->closeBtn->setText(tr("sure"));
    ui->titlelabel->setText(title);
    ui->closeBtn->setDefault(true);
    show();
}

void ErrorMessage::retranslateHotKeyPage()
{
    setHotKeyTexts(true);
    ui->stackedWidget->setCurrentIndex(HotKeyPage);
    // retranslateUi() can have put the form's own title back, so the caller's title is set again.
    ui->titlelabel->setText(m_hotKeyTitle);
}

void ErrorMessage::slot_clickedAccptBtn()
{
    if (ui->stackedWidget->currentIndex() == TagPage) {
        if (ui->AddLineEdit->text().trimmed().isEmpty()) {
            // A blank tag keeps the prompt open and is never reported as
            // accepted, whichever way the prompt ends afterwards.
            m_bAccepted = false;
            ui->lblerror->setText(tr("tagcannotspace"));
            ui->lblerror->setStyleSheet(QStringLiteral("color:red;"));
            ui->lblerror->show();
            return;
        }
    }
    // close() ends exec() as a rejection even here, so m_bAccepted carries the answer and is set
    // before the caller resumes.
    m_bAccepted = true;
    close();
}

void ErrorMessage::slot_clickedCloseBtn()
{
    m_bAccepted = false;
    close();
}

void ErrorMessage::slot_linkActivated(const QString &)
{
    m_bAccepted = false;
    // Emitted while the dialog is still open; following the link counts as not accepted.
    emit signal_OpenSysSetUi();
    close();
}

void ErrorMessage::slot_textChanged(const QString &text)
{
    // Spaces alone count as blank. Hiding the error label here also removes an earlier complaint
    // about a blank tag.
    if (text.trimmed().isEmpty()) {
        ui->acceptBtn->setEnabled(false);
        ui->lblerror->hide();
    } else {
        ui->acceptBtn->setEnabled(true);
    }
}

void ErrorMessage::slot_textChanged()
{
    const QString text = ui->AutoReplytextEdit->toPlainText();
    if (CommonFun::getDisplayWidth(text) <= kReplyLimit)
        return;
    // What was typed last before the cursor goes first; once the cursor has
    // reached the start, the text is cut from its end.
    int position = ui->AutoReplytextEdit->textCursor().position();
    // Fires this slot again; the nested call returns at once because the text now fits.
    ui->AutoReplytextEdit->setPlainText(
        EditLengthLimit::trimmed(text, &position, kReplyLimit, false));
    QTextCursor cursor = ui->AutoReplytextEdit->textCursor();
    // setPlainText() moved the cursor, so it goes back to the place trimmed() worked out.
    cursor.setPosition(position);
    ui->AutoReplytextEdit->setTextCursor(cursor);
}

void ErrorMessage::slot_paste()
{
    if (m_pageMode != TagPageMode)
        return;
    const QString pasted = QApplication::clipboard()->text();
    if (pasted.isEmpty())
        return;
    // Replaces the whole edit text instead of inserting at the cursor; ten pasted ideographs come
    // out as seven.
    ui->AddLineEdit->setText(pasted.left(EditLengthLimit::fittingLength(pasted, kTagLimit, false)));
}

bool ErrorMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A press makes that button the default one, so a later Enter goes to the button pressed
        // last.
        if (watched == ui->acceptBtn || watched == innerButton(ui->acceptBtn))
            ui->acceptBtn->setDefault(true);
        else if (watched == ui->closeBtn || watched == innerButton(ui->closeBtn))
            ui->closeBtn->setDefault(true);
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier)) {
            if (m_pageMode == TagPageMode)
                slot_paste();
            // Consumed in every page mode, so the built-in paste of a watched widget does not run
            // on top of slot_paste().
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ErrorMessage::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    // The whole dialog can be dragged. The offset from its top-left corner stays fixed during the
    // drag, and a null offset means none is under way.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
}

void ErrorMessage::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    if (!m_dragOffset.isNull()) {
        const QPoint target = event->globalPos() - m_dragOffset;
        if (!target.isNull())
            move(target);
    }
}

void ErrorMessage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = QPoint();
    QDialog::mouseReleaseEvent(event);
}

void ErrorMessage::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Resets the texts from the form, so the hot-key page has to be filled in afterwards.
        ui->retranslateUi(this);
        if (ui->stackedWidget->currentIndex() == HotKeyPage && m_hotKeyKind >= 0)
            retranslateHotKeyPage();
    }
}
