/*
 * Reminds the user of one booking and, on acceptance, passes its id and type on as event 5065.
 * setAppoint() stores the booking, words the window for it and starts the countdown; slot_accept()
 * later reads the stored values. Acceptance goes through connection, system and feature checks,
 * and a failed check shows a notice and leaves the reminder open. Closing deletes the window
 * later, so the shared instance pointer is dropped in closeEvent() and the destructor clears it
 * just when it still points to itself.
 */
#include "liveappointtip.h"
#include "ui_liveappointtip.h"

#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "errormessage.h"
#include "maineventprocess.h"
#include "pluginids.h"
#include "pluginmanager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimerEvent>

namespace {

const int kAppointTitleBand = 36;
// TimeoutScale adjusts this value when the timer is started.
const int kAppointShowMs = 60000;

// The feature switches a booking needs.
const int kSwitchLive = 21;
const int kSwitchVoiceConference = 18;
const int kSwitchImportantVoice = 36;
const int kSwitchVideoConference = 17;
const int kSwitchImportantVideo = 38;
const int kSwitchLargeVideoRoom = 34;

LiveAppointTip *s_appointInstance = nullptr;

} // namespace

LiveAppointTip *LiveAppointTip::instance()
{
    if (!s_appointInstance)
        s_appointInstance = new LiveAppointTip;
    return s_appointInstance;
}

LiveAppointTip::LiveAppointTip()
    : QWidget(nullptr)
    , ui(new Ui::LiveAppointTip)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    // close() therefore ends this object's life once control is back in the event loop. A method
    // that still needs the booking after close() must copy it first.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    connect(ui->btnBegin, &QPushButton::clicked, this, &LiveAppointTip::slot_accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &LiveAppointTip::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &LiveAppointTip::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &LiveAppointTip::slot_close);
    ui->backWidget->setTitleHeight(kAppointTitleBand);
    ui->backWidget->setSemiTransparent(true);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    ui->btnBegin->setStyleSheet(QStringLiteral(
        "QPushButton#btnBegin{color:#ffffff;background-color:#41b24e; font:12px '微软雅黑';"
        "border-style:none;}"));
    ui->btnCancel->setStyleSheet(QStringLiteral(
        "QPushButton#btnCancel{color:#ffffff;background-color:#ff383c; font:12px '微软雅黑';"
        "border-style:none;}"));
    ui->lblTitle->setStyleSheet(
        QStringLiteral("QLabel#lblTitle{font:14px '微软雅黑'; font-weight:bold}"));
    ui->lblTip->setStyleSheet(QStringLiteral("QLabel#lblTip{font:12px '微软雅黑'}"));
    retranslate();
    CommonFun::scaleWidgetByDpi(this);
}

LiveAppointTip::~LiveAppointTip()
{
    // A newer window may already be registered when this one is finally destroyed; the comparison
    // keeps that pointer intact.
    if (s_appointInstance == this)
        s_appointInstance = nullptr;
    delete ui;
}

void LiveAppointTip::setAppoint(const QString &id, const QString &title, int type, int kind,
                                int roomType)
{
    ui->btnBegin->show();
    ui->btnCancel->show();
    const char *textKey = nullptr;
    // Type 2 gets the broadcast wording, every other type the meeting wording. The chosen key is
    // translated below and its placeholder filled with the title.
    if (type == 2) {
        ui->btnBegin->setText(tr("startLive"));
        textKey = "yourscheduledLiveToTime";
    } else {
        ui->btnBegin->setText(tr("join_conference"));
        ui->btnCancel->setText(QStringLiteral("暂不加入"));
        textKey = "meetingappointedsubjectouttime";
    }
    // missingFeature() and slot_accept() work from these copies, so they have to be replaced
    // together whenever the window is refilled.
    m_id = id;
    m_type = type;
    m_kind = kind;
    m_roomType = roomType;
    ui->lblTip->setText(tr(textKey).arg(title));
    // A refill counts its 60 s afresh.
    stopTimer();
    // A coarse timer may be off by about 5 percent, so unscaled 60 s can end between 57 and 63 s.
    m_timerId = startTimer(TimeoutScale::scaled(kAppointShowMs), Qt::CoarseTimer);
    popupBox();
}

void LiveAppointTip::popupBox()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Placed before it is shown, so the window does not appear elsewhere first.
        move(area.right() - width(), area.bottom() - height());
    }
    show();
}

// Collects the switches for the stored booking, then tests them in that order. An important video
// meeting in a large room (type 1, kind 2, roomType 1) needs 38 and 34; with both off the answer
// is 38. A combination that adds no switch, such as an unknown type or an ordinary kind other than
// 0 or 2 without a large room, gives 0.
int LiveAppointTip::missingFeature() const
{
    QList<int> needed;
    if (m_type == 2) {
        needed << kSwitchLive;
    } else if (m_type == 0) {
        if (m_kind == 0)
            needed << kSwitchVoiceConference;
        else if (m_kind == 2)
            needed << kSwitchImportantVoice;
    } else if (m_type == 1) {
        if (m_kind == 0)
            needed << kSwitchVideoConference;
        else if (m_kind == 2)
            needed << kSwitchImportantVideo;
        if (m_roomType == 1)
            needed << kSwitchLargeVideoRoom;
    }
    for (int feature : needed) {
        if (!CommonFun::isFeatureEnabled(feature))
            return feature;
    }
    return 0;
}

void LiveAppointTip::showNotice(const QString &text)
{
    ErrorMessage notice(QString(), QStringLiteral("确定"), nullptr);
    notice.showMessage(tr("tip"), text);
}

void LiveAppointTip::slot_accept()
{
    // Stopped before the checks, so the countdown cannot close the window while a notice is up.
    // After a failed check the reminder stays without a time limit until the user answers or
    // setAppoint() refills it.
    stopTimer();
    if (!CommonFun::isConnected()) {
        showNotice(tr("isOfflinePleaseLogin"));
        return;
    }
    if (!CommonFun::isVistaOrLater()) {
        showNotice(tr("xpnotsupportZoTV"));
        return;
    }
    // The user is told that a function is off, but not which switch it was.
    if (missingFeature() != 0) {
        showNotice(tr("functionclose"));
        return;
    }
    const QString avCore = QString::fromLatin1(PLUGIN_ID_AVCORE);
    if (!PluginManager::instance()->isLoaded(avCore))
        MainEventProcess::requestPluginLoad(avCore);
    // Closed first: the answer may bring the next appointment at once, which
    // then gets a window of its own.
    const QString id = m_id;
    const int type = m_type;
    close();
    // Uses the local copies, since close() has already given this window up for deletion.
    MainEventProcess::sendEvent5065(id, type);
}

void LiveAppointTip::slot_close()
{
    if (!isVisible())
        return;
    stopTimer();
    close();
}

void LiveAppointTip::stopTimer()
{
    // 0 stands for no running timer, which lets this be called at any time, also twice in a row.
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void LiveAppointTip::timerEvent(QTimerEvent *event)
{
    // Timers with other ids belong to the base class and are passed on.
    if (event->timerId() == m_timerId && m_timerId != 0) {
        close();
        return;
    }
    QWidget::timerEvent(event);
}

void LiveAppointTip::retranslate()
{
    ui->lblTitle->setText(tr("remind"));
    ui->btnBegin->setText(tr("startLive"));
    ui->btnCancel->setText(tr("donotStartYet"));
}

void LiveAppointTip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->retranslateUi(this);
    retranslate();
}

// A closed window is deleted only later: from now on instance() makes a new
// one, so what comes meanwhile is not shown on the dying window.
void LiveAppointTip::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A refused close leaves the window in use, so it then stays the registered instance.
    if (event->isAccepted() && s_appointInstance == this)
        s_appointInstance = nullptr;
}
