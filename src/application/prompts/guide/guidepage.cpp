#include "guidepage.h"
#include "ui_guidepage.h"

#include "core/commonfun.h"
#include "maineventprocess.h"
#include "records/account/sysuidata.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace {

GuidePage *s_guideInstance = nullptr;
QString s_guideFolder;

const QSize kGuideDotSize(16, 4);
// The placement centres a box of this size, not the window's own.
const int kGuidePlacementWidth = 800;
const int kGuidePlacementHeight = 691;

QString buttonSheet(const QString &picture)
{
    return QStringLiteral("QPushButton{border-image:url(Resources/images/CommonCtrls/%1.png);}"
                          "\t\t\tQPushButton:hover{border-image:url(Resources/images/CommonCtrls/"
                          "%1_hover.png);}")
        .arg(picture);
}

QString themeColour()
{
    return CommonFun::getCurrentSkin().color44;
}

// `argument` with every occurrence of `prefix` removed.
QString without(QString argument, const QString &prefix)
{
    return argument.remove(prefix);
}

} // namespace

GuidePage *GuidePage::instance()
{
    if (!s_guideInstance)
        s_guideInstance = new GuidePage;
    return s_guideInstance;
}

void GuidePage::setPictureFolder(const QString &folder)
{
    s_guideFolder = folder;
}

QString GuidePage::pictureFolder()
{
    return s_guideFolder.isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/images/GuideWidget")
        : s_guideFolder;
}

GuidePage::GuidePage()
    : QWidget(nullptr)
    , ui(new Ui::GuidePage)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("linkpage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move((available.width() - CommonFun::scaleByDpi(kGuidePlacementWidth)) / 2,
             (available.height() - CommonFun::scaleByDpi(kGuidePlacementHeight)) / 2);
    }

    ui->closeContineBtn->setStyleSheet(buttonSheet(QStringLiteral("guide_right")));
    ui->prepageBtn->setStyleSheet(buttonSheet(QStringLiteral("guide_left")));
    ui->btnClose->setStyleSheet(buttonSheet(QStringLiteral("guide_close")));
    ui->btnClose->setToolTip(tr("close"));
    ui->btnCloseMac->hide();
    ui->prepageBtn->hide();

    m_pictures = QDir(pictureFolder())
                     .entryInfoList({ QStringLiteral("*.png") }, QDir::Files | QDir::NoSymLinks,
                                    QDir::Name);
    m_pageCount = m_pictures.size();

    const QString dotStyle = QStringLiteral("background-color: %1;").arg(themeColour());
    for (int i = 0; i < m_pageCount; ++i) {
        auto *dot = new QLabel(this);
        // Named, so that the window's scaling reaches it.
        dot->setObjectName(QStringLiteral("pageDot%1").arg(i));
        dot->setFixedSize(kGuideDotSize);
        ui->labelLayout->addWidget(dot);
        m_dots.append(dot);
        dot->setStyleSheet(dotStyle);
    }
    if (m_pageCount <= 1) {
        ui->closeContineBtn->hide();
        ui->prepageBtn->hide();
    }

    CommonFun::scaleWidgetByDpi(this);
    showPage();
    connect(ui->btnClose, &QPushButton::clicked, this, &GuidePage::slot_closeButtonClick);
    connect(ui->btnCloseMac, &CIconButtonEx::clicked, this, &GuidePage::slot_closeButtonClick);
    connect(ui->closeContineBtn, &QPushButton::clicked, this,
            &GuidePage::slot_closeContinueButtonClick);
    connect(ui->prepageBtn, &QPushButton::clicked, this, &GuidePage::slot_prePageClick);
}

GuidePage::~GuidePage()
{
    if (s_guideInstance == this)
        s_guideInstance = nullptr;
    delete ui;
}

void GuidePage::showPage()
{
    if (m_pictures.isEmpty()) {
        close();
        deleteLater();
        return;
    }
    ui->widget->setStyleSheet(QStringLiteral("QWidget#widget{border-image:url(%1)}")
                                  .arg(m_pictures.at(m_currentIndex).absoluteFilePath()));
    const QString colour = themeColour();
    for (int i = 0; i < m_dots.size(); ++i) {
        m_dots.at(i)->setStyleSheet(i == m_currentIndex
                                        ? QStringLiteral("background-color: %1;").arg(colour)
                                        : QStringLiteral("border:1px solid %1;").arg(colour));
    }
}

void GuidePage::slot_SkinChange(const SysUIData &)
{
    update();
}

void GuidePage::slot_closeButtonClick()
{
    close();
    deleteLater();
}

void GuidePage::slot_closeContinueButtonClick()
{
    if (m_currentIndex >= m_pageCount - 1)
        return;
    ++m_currentIndex;
    showPage();
    ui->closeContineBtn->setVisible(m_currentIndex < m_pageCount - 1);
    ui->prepageBtn->show();
}

void GuidePage::slot_prePageClick()
{
    if (m_currentIndex <= 0)
        return;
    --m_currentIndex;
    showPage();
    ui->prepageBtn->setVisible(m_currentIndex > 0);
    ui->closeContineBtn->show();
}

void GuidePage::loginFromArguments(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        MainEventProcess::sendLoginAction(QStringLiteral("newlogin"), QString(), true, QString());
        return;
    }
    const QString first = arguments.first();
    if (first == QLatin1String("-autorun")) {
        MainEventProcess::sendLoginAction(QStringLiteral("newlogin"), QString(), false, QString());
        return;
    }
    const QString mobile = QStringLiteral("/IsMobileLogin:");
    if (first.startsWith(QLatin1String("/action:"))) {
        if (without(first, QStringLiteral("/action:")) != QLatin1String("relogin")
            || arguments.size() != 3)
            return;
        MainEventProcess::sendLoginAction(
            QStringLiteral("relogin"), without(arguments.at(1), QStringLiteral("/userID:")),
            without(arguments.at(2), mobile) != QLatin1String("false"), QString());
        return;
    }
    if (first.startsWith(QLatin1String("/uin:")) && arguments.size() >= 3) {
        MainEventProcess::sendLoginAction(
            QStringLiteral("quicklink"), without(first, QStringLiteral("/uin:")),
            without(arguments.at(1), mobile) != QLatin1String("false"),
            without(arguments.at(2), QStringLiteral("/quicklunch:")));
    }
}

void GuidePage::mousePressEvent(QMouseEvent *event)
{
    m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void GuidePage::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void GuidePage::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

// A closed window is deleted only later: from now on instance() makes a new
// one, so what comes meanwhile is not shown on the dying window.
void GuidePage::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && s_guideInstance == this)
        s_guideInstance = nullptr;
}
