#include "mainwindowwarn.h"
#include "ui_mainwindowwarn.h"

#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "records/account/sysuidata.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"
#include "core/timeoutscale.h"

#include <QApplication>
#include <QScreen>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

const int kRecordWaitMs = 2000;
const int kTitleBandHeight = 124;

QPushButton *innerButton(QWidget *button)
{
    return button->findChild<QPushButton *>(QStringLiteral("btnEx"));
}

bool isOne(const QString &value)
{
    return value.toInt() == 1;
}

} // namespace

MainWindowWarn *MainWindowWarn::instance()
{
    static MainWindowWarn *prompt = new MainWindowWarn;
    return prompt;
}

MainWindowWarn::MainWindowWarn()
    : QDialog(nullptr)
    , ui(new Ui::MainWindowWarn)
{
    ui->setupUi(this);
    setWindowTitle(tr("closemainpanel"));
    m_strFiredTitle = tr("leavetip");
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));

    m_pRecordTimer = new QTimer(this);
    connect(ui->acceptBtn, &PushButtonEx::clicked, this, &MainWindowWarn::slot_confirm);
    connect(ui->closeBtn, &PushButtonEx::clicked, this, &MainWindowWarn::slot_cancel);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &MainWindowWarn::slot_cancel);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &MainWindowWarn::slot_cancel);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_delFriend, this,
            &MainWindowWarn::slot_deleFriendSucceed);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &MainWindowWarn::slot_skinChange);
    connect(m_pRecordTimer, &QTimer::timeout, this, &MainWindowWarn::slot_showRecord);

    ui->btnClose->setAutoDefault(false);
    ui->closeBtn->setAutoDefault(false);
    ui->acceptBtn->setAutoDefault(false);
    ui->acceptBtn->setStyleType(0);
    ui->acceptBtn->setDefault(true);
    for (QWidget *button : {static_cast<QWidget *>(ui->acceptBtn), static_cast<QWidget *>(ui->closeBtn),
                            static_cast<QWidget *>(innerButton(ui->acceptBtn)),
                            static_cast<QWidget *>(innerButton(ui->closeBtn))})
        button->installEventFilter(this);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->macMinMaxWidget->hide();
    m_bFiredFlag = true;
    CommonFun::scaleWidgetByDpi(this);
}

MainWindowWarn::~MainWindowWarn()
{
    delete ui;
}

void MainWindowWarn::applySkin()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    setStyleSheet(skin.checkBoxStyle + skin.checkBoxUncheckedHoverStyle + skin.checkBoxCheckedStyle
                  + skin.checkBoxCheckedHoverStyle + skin.checkBoxDisabledStyle + skin.radioButtonStyle
                  + skin.radioUncheckedHoverStyle + skin.radioCheckedStyle
                  + skin.radioCheckedHoverStyle + skin.radioDisabledStyle);
    ui->acceptBtn->refreshStyle();
    ui->acceptBtn->setStyleType(0);
    ui->label_2->setStyleSheet(
        QStringLiteral("QLabel#label_2{font: %1px '微软雅黑';}").arg(CommonFun::scaleByDpi(14)));
}

void MainWindowWarn::retranslate()
{
    ui->label_2->setText(tr("tip"));
    ui->label->setText(tr("heHasLeaveOffice"));
    ui->checkBox_reviewDelete->setText(tr("lookupHistoryMsg"));
    ui->checkBox_delefrd->setText(tr("deleteContact"));
    ui->ifwarn_checkBox->setText(tr("noremind"));
    ui->acceptBtn->setText(tr("sure"));
    ui->closeBtn->setText(tr("cancel"));
    ui->hide_radioButton->setText(tr("hideNotExit"));
    ui->close_radioButton->setText(tr("exitAppRightNow"));
}

void MainWindowWarn::showClosePrompt()
{
    applySkin();
    ui->ifwarn_checkBox->show();
    const UserSettingData *settings = UserSettingData::instance();
    if (settings->strCloseMainWindow.isEmpty() && settings->strHideMainWindow.isEmpty()) {
        ui->hide_radioButton->setChecked(true);
    } else {
        if (isOne(settings->strCloseMainWindow))
            ui->close_radioButton->setChecked(true);
        if (isOne(settings->strHideMainWindow))
            ui->hide_radioButton->setChecked(true);
    }
    ui->ifwarn_checkBox->setChecked(isOne(settings->strMainWindowWarn));
    ui->stackwidgetmain->setCurrentIndex(0);
    ui->widget->setTitleHeight(kTitleBandHeight);
    ui->widget->setSemiTransparent(true);
}

void MainWindowWarn::showFiredPrompt(const QString &contactId, bool flag)
{
    setWindowTitle(m_strFiredTitle);
    m_strFiredJid = contactId;
    m_bFiredFlag = flag;
    ui->ifwarn_checkBox->hide();
    ui->stackwidgetmain->setCurrentIndex(1);
    ui->checkBox_delefrd->setChecked(false);
    ui->checkBox_reviewDelete->setChecked(true);
    ui->widget->setTitleHeight(kTitleBandHeight);
    ui->widget->setSemiTransparent(true);
    repaint();
    showNormal();
    ui->acceptBtn->clearFocus();
    ui->closeBtn->clearFocus();
}

void MainWindowWarn::closeFiredPage()
{
    ui->checkBox_reviewDelete->setChecked(false);
    ui->checkBox_delefrd->setChecked(false);
    m_strFiredJid.clear();
    close();
}

void MainWindowWarn::slot_confirm()
{
    IMLOG_DEBUG << "entry fun MainWindowWarn::slot_confirm()";
    if (ui->stackwidgetmain->currentIndex() == 1) {
        const bool remove = ui->checkBox_delefrd->isChecked();
        const bool review = ui->checkBox_reviewDelete->isChecked();
        hide();
        if (remove && review) {
            // The history opens once the delete is reported, or after the wait.
            m_pRecordTimer->start(TimeoutScale::scaled(kRecordWaitMs));
            MainEventProcess::sendEvent4365(m_strFiredJid, m_bFiredFlag);
        } else if (remove) {
            MainEventProcess::sendEvent4365(m_strFiredJid, m_bFiredFlag);
            ui->checkBox_reviewDelete->setChecked(false);
            m_strFiredJid.clear();
            close();
        } else if (review) {
            MainEventProcess::sendEvent4254(m_strFiredJid);
            closeFiredPage();
        }
    } else {
        UserSettingData *settings = UserSettingData::instance();
        const bool noRemind = ui->ifwarn_checkBox->isChecked();
        UserConfig::setBasicMainwindowWarn(noRemind ? 1 : 0);
        settings->strMainWindowWarn = noRemind ? QStringLiteral("1") : QStringLiteral("0");
        if (ui->close_radioButton->isChecked()) {
            UserConfig::setBasicCloseMainWindow(1);
            UserConfig::setBasicHideMainWindow(0);
            settings->strHideMainWindow = QStringLiteral("0");
            settings->strCloseMainWindow = QStringLiteral("1");
            emit signal_close();
        } else if (ui->hide_radioButton->isChecked()) {
            UserConfig::setBasicCloseMainWindow(0);
            UserConfig::setBasicHideMainWindow(1);
            settings->strHideMainWindow = QStringLiteral("1");
            settings->strCloseMainWindow = QStringLiteral("0");
            emit signal_hide();
        }
        close();
    }
    IMLOG_DEBUG << "exit fun MainWindowWarn::slot_confirm()";
}

void MainWindowWarn::slot_cancel()
{
    if (m_pRecordTimer->isActive())
        m_pRecordTimer->stop();
    closeFiredPage();
}

void MainWindowWarn::slot_deleFriendSucceed(QString contactId)
{
    if (contactId == m_strFiredJid) {
        if (m_pRecordTimer->isActive())
            m_pRecordTimer->stop();
        if (ui->checkBox_reviewDelete->isChecked())
            MainEventProcess::sendEvent4254(m_strFiredJid);
        m_strFiredJid.clear();
    }
    ui->checkBox_reviewDelete->setChecked(false);
    ui->checkBox_delefrd->setChecked(false);
    close();
}

void MainWindowWarn::slot_showRecord()
{
    m_pRecordTimer->stop();
    if (ui->checkBox_reviewDelete->isChecked())
        MainEventProcess::sendEvent4254(m_strFiredJid);
    closeFiredPage();
}

void MainWindowWarn::slot_skinChange(SysUIData)
{
    repaint();
    applySkin();
}

bool MainWindowWarn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const bool accept = watched == ui->acceptBtn || watched == innerButton(ui->acceptBtn);
        const bool cancel = watched == ui->closeBtn || watched == innerButton(ui->closeBtn);
        if (accept || cancel) {
            ui->acceptBtn->setDefault(accept);
            ui->closeBtn->setDefault(cancel);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MainWindowWarn::showEvent(QShowEvent *event)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    move((available.width() - width()) / 2, (available.height() - height()) / 2);
    QDialog::showEvent(event);
}

void MainWindowWarn::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslate();
    }
}

void MainWindowWarn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton
        && QRect(0, 0, width(), ui->widget->height()).contains(event->pos()))
        m_ptDrag = event->globalPos() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void MainWindowWarn::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_ptDrag.isNull() && event->globalPos() != m_ptDrag)
        move(event->globalPos() - m_ptDrag);
    QDialog::mouseMoveEvent(event);
}

void MainWindowWarn::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_ptDrag = QPoint();
    QDialog::mouseReleaseEvent(event);
}
