#include "nicknamemsg.h"
#include "ui_nicknamemsg.h"

#include "core/commonfun.h"
#include "maineventprocess.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

NicknameMsg *s_nicknameInstance = nullptr;

} // namespace

NicknameMsg *NicknameMsg::instance()
{
    if (!s_nicknameInstance)
        s_nicknameInstance = new NicknameMsg;
    return s_nicknameInstance;
}

NicknameMsg::NicknameMsg()
    : QWidget(nullptr)
    , ui(new Ui::NicknameMsg)
    , m_backgroundStyle(QStringLiteral(
          "QWidget#widget{border-image:url(Resources/images/CommonCtrls/keim_noti_bg.png);}"))
    , m_titleStyle(QStringLiteral("QWidget#titlewidget{font-family:\"微软雅黑\";font-size:14px;}"))
{
    ui->setupUi(this);
    applyFormTexts();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(m_backgroundStyle + m_titleStyle);
    // Sized with the screen's DPI, as its text is.
    CommonFun::scaleWidgetByDpi(this);
    // The available area's size only: the prompt sits in its bottom-right
    // corner when the area starts at the origin.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.width() - width(), available.height() - height());
    }
    connect(ui->setBtn, &PushButtonEx::clicked, this, &NicknameMsg::slot_showProfileSetting);
}

NicknameMsg::~NicknameMsg()
{
    if (s_nicknameInstance == this)
        s_nicknameInstance = nullptr;
    delete ui;
}

void NicknameMsg::slot_showProfileSetting()
{
    MainEventProcess::sendEvent4282();
    close();
}

void NicknameMsg::applyFormTexts()
{
    ui->retranslateUi(this);
    ui->setBtn->setText(tr("立即设置"));
}

void NicknameMsg::mousePressEvent(QMouseEvent *event)
{
    if (rect().contains(event->pos()))
        m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void NicknameMsg::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void NicknameMsg::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void NicknameMsg::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    applyFormTexts();
    ui->label3->setText(tr("tip"));
    ui->nameLabel->setText(tr("youHaveNotSetNickname"));
    ui->label_4->setText(tr("setNicknameHelpCmmunication"));
    ui->setBtn->setText(tr("setImmediately"));
}
