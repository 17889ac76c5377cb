/*
 * Shows a new release in a frameless, always-on-top modal window and reports which button ended
 * it. The constructor styles everything for the mode it is given, writes the fixed texts and
 * scales the result; the setters fill in the release's own data before execChoice runs the event
 * loop. Each button goes through choose, which stores its answer and closes the dialog, so that
 * execChoice can return it. Mouse events are passed on to m_drag, because a frameless window has
 * no system title bar to move it by.
 */
#include "upgradedialog.h"
#include "ui_upgradedialog.h"

#include "core/commonfun.h"

#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace {

// Heights of widget_2 before DPI scaling; applyTexts picks the tall one for certain pairs of
// language and mode.
const int kTipRowHeight = 34;
const int kTallTipRowHeight = 62;
const int kWiderNeverTip = 20;
const int kShadowMargin = 4;

QString headerPicture(int mode)
{
    switch (mode) {
    case UpgradeDialog::Grayscale:
        return QStringLiteral("Resources/images/Upgrade/upgrade-grayscale.png");
    case UpgradeDialog::Beta:
        return QStringLiteral("Resources/images/Upgrade/upgrade-beta.png");
    default:
        return QStringLiteral("Resources/images/Upgrade/upgrade-formal.png");
    }
}

// Returns a translation key, not a finished text: applyTexts passes it to tr(). The key reaches
// tr() through a variable, so the translation entries must match these strings exactly.
const char *titleKey(int mode)
{
    switch (mode) {
    case UpgradeDialog::Grayscale:
        return "grayscaleVersionFound";
    case UpgradeDialog::Beta:
        return "foundABetaVersion";
    default:
        return "newVersionFound";
    }
}

const char kScrollBarSheet[]
    = "QScrollBar:vertical{width:10px; background:transparent; margin:0px; border:none;}"
      "QScrollBar::handle:vertical{background:#D8D8D8; border-radius:5px; min-height:40px;}"
      "QScrollBar::handle:vertical:hover{background:#D8D8D8;}"
      "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{background:transparent; "
      "height:0px; border:none;}"
      "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}";

} // namespace

UpgradeDialog::UpgradeDialog(int mode, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::UpgradeDialog)
    , m_mode(mode)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setWindowTitle(tr("update"));
    // The translucent background needs the frameless flag on Windows; together they let the
    // rounded corners and the shadow show the desktop behind them.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setWindowModality(Qt::ApplicationModal);
    // The looks and texts use unscaled sizes, so both must be in place before scaleWidgetByDpi
    // runs. Sizes set after that point have to be scaled one by one, as the scroll bar and lblDesc
    // sheets below are.
    applyLooks();

    connect(ui->btnClose, &QPushButton::clicked, this, [this] { choose(Closed); });
    connect(ui->btnNeverTip, &QPushButton::clicked, this, [this] { choose(NoRemind); });
    connect(ui->btnUpgrade, &QPushButton::clicked, this, [this] { choose(Upgrade); });

    applyTexts();
    CommonFun::scaleWidgetByDpi(this);
    // The recursive scaling stops at the scroll area's viewport.
    CommonFun::scaleWidgetByDpi(ui->scrollAreaWidgetContents);

    ui->scrollArea->verticalScrollBar()->setStyleSheet(
        CommonFun::scaleStyleSheetByDpi(QLatin1String(kScrollBarSheet)));
    // The selector names the object, so the white background does not spread to child widgets. The
    // sheet holds no sizes and therefore needs no scaling.
    ui->scrollAreaWidgetContents->setStyleSheet(
        QStringLiteral("QWidget#scrollAreaWidgetContents{background:#FFFFFF;}"));
    ui->lblDesc->setStyleSheet(CommonFun::scaleStyleSheetByDpi(
        QStringLiteral("QLabel{font-family:'微软雅黑'; font-size:12px; color:#999999; "
                       "background:transparent;}")));

    // The code point lies in Unicode's private use area, so it shows the intended glyph only in
    // the icon font. The button's style sheet sets a size but no family, which would override this
    // font.
    ui->btnClose->setFont(CommonFun::getIconFont());
    ui->btnClose->setText(QString(QChar(0xE62C)));

    // The widget takes ownership of the effect. The shadow reaches about 4 units below the
    // content, 2 of offset plus 2 of blur, and the layout margin of 4 leaves room for it. The form
    // must give backWidget a layout, since the pointer is used unchecked.
    auto *shadow = new QGraphicsDropShadowEffect(ui->backWidget);
    shadow->setBlurRadius(CommonFun::scaleByDpi(2));
    shadow->setColor(QColor(QStringLiteral("#999999")));
    shadow->setOffset(CommonFun::scaleByDpi(0), CommonFun::scaleByDpi(2));
    ui->backWidget->setGraphicsEffect(shadow);
    const int margin = CommonFun::scaleByDpi(kShadowMargin);
    ui->backWidget->layout()->setContentsMargins(margin, margin, margin, margin);
}

UpgradeDialog::~UpgradeDialog()
{
    delete ui;
}

void UpgradeDialog::applyLooks()
{
    ui->topWidget->setStyleSheet(
        QStringLiteral("QWidget#topWidget{border-image:url(%1);}").arg(headerPicture(m_mode)));
    ui->lblVersionTip->setStyleSheet(QStringLiteral(
        "QLabel{font-family:'微软雅黑'; font-size:24px; color:#FFFFFF; background:transparent;}"));
    ui->bottomWidget->setStyleSheet(
        QStringLiteral("QWidget#bottomWidget{background:#FFFFFF; border-bottom-left-radius:2px; "
                       "border-bottom-right-radius:2px;}"));
    ui->lblVersionNo->setStyleSheet(
        QStringLiteral("QLabel{background:#FFFFFF; border-radius:12px; "
                       "font-family:'微软雅黑'; font-size:12px; color:#2FC19F;}"));
    ui->btnNeverTip->setStyleSheet(QStringLiteral(
        "QPushButton{font-family:'微软雅黑'; font-size:12px; color:rgba(0,0,0,0.85); "
        "background:#FFFFFF; border:1px solid #E1E2E1; border-radius:2px;}"));
    ui->btnUpgrade->setStyleSheet(
        QStringLiteral("QPushButton{font-family:'微软雅黑'; font-size:12px; color:#FFFFFF; "
                       "background:#34BB9C; border:1px solid #34BB9C; border-radius:2px;}"));
    ui->btnClose->setStyleSheet(QStringLiteral(
        "QPushButton{color:#FFFFFF; font-size:12px; border:none; background:transparent;}"));
}

void UpgradeDialog::applyTexts()
{
    ui->lblVersionTip->setText(tr(titleKey(m_mode)));
    ui->btnClose->setToolTip(tr("close"));
    ui->btnNeverTip->setText(tr("noremind"));
    // The sizes here are unscaled: the dialog's scaling follows.
    ui->widget_2->setFixedHeight(kTipRowHeight);
    const QString language = CommonFun::getLanguage();
    // Other languages keep the row height of 34 and the button width from the form.
    if (language != QLatin1String("uk") && language != QLatin1String("ja"))
        return;
    const bool uk = language == QLatin1String("uk");
    // Ukrainian needs the tall row for the gray release only; Japanese needs it for everything
    // except the beta, so mode 0 gives 62 in Japanese and 34 in Ukrainian.
    if ((uk && m_mode == Grayscale) || (!uk && m_mode != Beta))
        ui->widget_2->setFixedHeight(kTallTipRowHeight);
    // The size hint depends on the text, so the button's text must be set first. With a minimum of
    // 80 and a hint of 95 the button becomes 115 wide, before scaling.
    const int width = qMax(ui->btnNeverTip->minimumWidth(), ui->btnNeverTip->sizeHint().width());
    ui->btnNeverTip->setFixedWidth(width + kWiderNeverTip);
}

void UpgradeDialog::setVersion(const QString &version)
{
    ui->lblVersionNo->setText(QStringLiteral("PCv") + version);
}

void UpgradeDialog::setUpdateSize(qint64 bytes)
{
    ui->btnUpgrade->setText(tr("updateSize") + QLatin1Char(' ') + CommonFun::formatFileSize(bytes));
}

void UpgradeDialog::setDescription(const QString &text)
{
    ui->lblDesc->setText(text);
}

void UpgradeDialog::setCloseButtonVisible(bool visible)
{
    ui->btnClose->setVisible(visible);
}

void UpgradeDialog::setNoRemindVisible(bool visible)
{
    ui->widget->setVisible(visible);
}

int UpgradeDialog::execChoice()
{
    // Reset first, because Escape ends the dialog without passing through choose and must not
    // return an earlier answer.
    m_choice = Closed;
    // The dialog may be destroyed while exec runs, for example along with its parent. The guarded
    // pointer is then null and m_choice is not read from freed memory.
    QPointer<UpgradeDialog> self(this);
    exec();
    return self ? m_choice : Closed;
}

void UpgradeDialog::choose(int choice)
{
    // Stored before close(), which ends the loop in execChoice that reads it.
    m_choice = choice;
    close();
}

void UpgradeDialog::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    // The area handed over spans the dialog's full width and is as tall as backWidget, measured
    // from the dialog's top left corner.
    m_drag.press(this, event, QRect(0, 0, width(), ui->backWidget->height()));
}

void UpgradeDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QDialog::mouseReleaseEvent(event);
}

void UpgradeDialog::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    m_drag.move(this, event);
}
