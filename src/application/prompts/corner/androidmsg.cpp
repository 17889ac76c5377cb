/*
 * Shows one frameless corner notice about the account's state on another terminal. instance()
 * makes it on demand, setLoginInfo fills in the event, and showAtCorner places it, adds the user's
 * profile and starts the timer. The timer and the close controls meet in slot_close, and closing
 * deletes the object later through WA_DeleteOnClose. An accepted close empties s_androidInstance
 * at once, so callers should fetch the notice through instance() each time and not keep the
 * pointer.
 */
#include "androidmsg.h"
#include "ui_androidmsg.h"

#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "cornerpopupframe.h"
#include "maineventprocess.h"
#include "records/contacts/frienddata.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTimer>

namespace {

const int kAndroidShowMs = 15000;
const int kAndroidBottomBand = 50;
const int kAndroidHeadSize = 50;
const int kAndroidMaxWidthUnits = 12;
const int kAndroidToolTipWrap = 40;
const int kAndroidLabelPadding = 10;
const char kAndroidDefaultHead[] = "Resources/images/FriendDetail/defaultHead.png";

AndroidMsg *s_androidInstance = nullptr;

// Kana, Hangul and full-width punctuation lie outside this range and therefore count as one unit
// in getElidedText.
bool isCjk(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5;
}

} // namespace

AndroidMsg *AndroidMsg::instance()
{
    if (!s_androidInstance)
        s_androidInstance = new AndroidMsg;
    return s_androidInstance;
}

AndroidMsg::AndroidMsg()
    : QWidget(nullptr)
    , ui(new Ui::AndroidMsg)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    // Closing destroys the object, so it has to live on the heap, as instance() creates it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &AndroidMsg::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &AndroidMsg::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &AndroidMsg::slot_close);
    ui->changePwdlabel->installEventFilter(this);
    const QString closeTip = tr("close");
    // The height is read before the DPI scaling at the end of the constructor, so it and the 50
    // taken off are in the same unscaled units.
    CornerPopupFrame::setUp(this, ui->widget, ui->btnClose, ui->macMinMaxWidget,
                            height() - kAndroidBottomBand, closeTip);
    ui->btnClose->setFlat(true);
    CommonFun::scaleWidgetByDpi(this);
}

AndroidMsg::~AndroidMsg()
{
    // Deletion comes after the close, when a newer notice may already be registered. The
    // comparison keeps this one from unregistering it.
    if (s_androidInstance == this)
        s_androidInstance = nullptr;
    delete ui;
}

void AndroidMsg::showAtCorner()
{
    CornerPopupFrame::placeAtCorner(this);
    showNormal();
    setMyprofile();
    // Starting a running timer restarts it, so a notice shown again gets its full time.
    m_pTimer->start(TimeoutScale::scaled(kAndroidShowMs));
}

// Client types other than 0 and 1 leave the terminal name empty. Each text is overwritten, so a
// notice already on show can be filled again for a new event.
void AndroidMsg::setLoginInfo(int clientType, bool islogin)
{
    QString terminal;
    if (clientType == 0)
        terminal = tr("mobile");
    else if (clientType == 1)
        terminal = QStringLiteral("Pad");
    const QString state = islogin ? tr("login") : tr("offline");
    ui->titleInfoLabel->setText(state);
    ui->logininfoLabel->setText(state);
    ui->label_4->setText(tr("mobileclient").arg(terminal));
}

void AndroidMsg::setMyprofile()
{
    const FriendData me = MainEventProcess::getMyFriendData();
    const QString path = me.card.photoPath.isEmpty() ? QString::fromLatin1(kAndroidDefaultHead)
                                                     : me.card.photoPath;
    const QPixmap head = CommonFun::roundPixmapFromFile(path, kAndroidHeadSize);
    // A picture that could not be loaded is passed on unscaled, as a null pixmap has nothing to
    // scale. It clears the label.
    ui->headLabel->setPixmap(head.isNull() ? head
                                           : head.scaled(ui->headLabel->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    const QString shortName = getElidedText(me.getShowName());
    const QString code = me.card.employeeCode;
    QString fullName = me.getShowName();
    if (code.isEmpty()) {
        ui->nameLabel->setText(shortName);
    } else {
        // Name and code are shortened separately, so a long name cannot push the code out. The
        // tooltip gets both in full.
        ui->nameLabel->setText(shortName + QLatin1Char('(') + getElidedText(code)
                               + QLatin1Char(')'));
        fullName += QLatin1Char('(') + code + QLatin1Char(')');
    }
    ui->nameLabel->setToolTip(CornerPopupFrame::plainToolTip(
        CommonFun::wrapTextByDisplayWidth(fullName, kAndroidToolTipWrap)));
}

// Adds up units until the next character would pass 12. Seven CJK characters need 14, so six of
// them (12 units) remain, followed by the ellipsis; twelve Latin letters fit exactly and stay
// whole. The ellipsis itself is not counted.
QString AndroidMsg::getElidedText(const QString &strtext)
{
    QString result;
    int units = 0;
    for (const QChar c : strtext) {
        units += isCjk(c) ? 2 : 1;
        if (units > kAndroidMaxWidthUnits)
            break;
        result += c;
    }
    // The result is shorter than the input only if the loop broke off, so a text that fits gets no
    // ellipsis.
    if (result.size() < strtext.size())
        result += QChar(0x2026);
    return result;
}

void AndroidMsg::slot_close()
{
    // The object lives on for a while after close(), and a timeout in that time would close it
    // again.
    m_pTimer->stop();
    close();
}

// The change-password text is only shown: its clicks go nowhere.
bool AndroidMsg::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void AndroidMsg::mousePressEvent(QMouseEvent *event)
{
    // The drag helper sees the event first, then QWidget handles it as usual; release and move
    // follow the same order.
    m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void AndroidMsg::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void AndroidMsg::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void AndroidMsg::retranslate()
{
    ui->label3->setText(tr("otherterminal"));
    ui->label_4->setText(tr("mobileclient"));
    const QString hint = tr("nomyoperation");
    ui->label->setText(
        QFontMetrics(ui->label->font()).elidedText(hint, Qt::ElideRight, ui->label->width()));
    // The label may show a shortened hint, so the tooltip carries the whole of it.
    ui->label->setToolTip(CornerPopupFrame::plainToolTip(hint));
    ui->changePwdlabel->setText(tr("changpassword"));
    // Runs after the texts are set, because each width is measured from the label's new text plus
    // the scaled padding.
    for (QLabel *label : { ui->label3, ui->label_4, ui->label, ui->changePwdlabel })
        label->setFixedWidth(QFontMetrics(label->font()).horizontalAdvance(label->text())
                             + CommonFun::scaleByDpi(kAndroidLabelPadding));
}

void AndroidMsg::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // The generated texts come first and retranslate() then overrides them; the other way round
    // its texts would be lost.
    ui->retranslateUi(this);
    retranslate();
}

// A closed window is deleted only later: from now on instance() makes a new
// one, so what comes meanwhile is not shown on the dying window.
void AndroidMsg::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Acceptance is read after the base handler has run, since a close that was refused leaves the
    // notice alive and registered.
    if (event->isAccepted() && s_androidInstance == this)
        s_androidInstance = nullptr;
}
