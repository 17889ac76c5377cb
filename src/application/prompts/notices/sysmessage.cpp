/*
 * Shows system notices in one frameless tool window that is reused. The constructor builds and
 * styles the form once; slot_showMessage then places the window, replaces its text and shows it,
 * and slot_close closes it. The mouse handlers hand press, move and release to m_drag before the
 * base class sees them.
 */
#include "sysmessage.h"
#include "ui_sysmessage.h"

#include "core/commonfun.h"
#include "records/messages/messagedata.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QMouseEvent>

SysMessage::SysMessage(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SysMessage)
    , m_backgroundStyle(QStringLiteral(
          "QWidget#widget{border-image:url(Resources/images/CommonCtrls/keim_noti_bg.png);}"))
    , m_titleStyle(QStringLiteral("QWidget#titlewidget{font-family:\"微软雅黑\";font-size:14px;}"))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(m_backgroundStyle + m_titleStyle);
    // The form's own text; a language change puts the translated key in.
    ui->CloseButton->setText(QStringLiteral("关闭"));
    connect(ui->CloseButton, &PushButtonEx::clicked, this, &SysMessage::slot_close);
    CommonFun::scaleWidgetByDpi(this);
}

SysMessage::~SysMessage()
{
    delete ui;
}

void SysMessage::slot_showMessage(const MessageData &message)
{
    const QWidget *desktop = QApplication::desktop();
    // Keeps 15 px free on the right and 40 px at the bottom: on a 1920x1080 desktop a 300x200
    // window goes to (1605, 840). A place the user dragged it to is not kept for the next notice.
    move(desktop->width() - width() - 15, desktop->height() - height() - 40);
    // The notice comes from outside: shown as typed, never as markup that
    // could load pictures.
    ui->textEdit->setPlainText(message.body);
    show();
}

void SysMessage::slot_close()
{
    close();
}

void SysMessage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // retranslateUi sets the form's own texts again, so the two tr() texts must follow it or they
    // would be overwritten.
    ui->retranslateUi(this);
    ui->label->setText(tr("notify"));
    ui->CloseButton->setText(tr("close"));
}

void SysMessage::mousePressEvent(QMouseEvent *event)
{
    m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void SysMessage::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void SysMessage::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}
