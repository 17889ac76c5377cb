/*
 * Shows one reusable window that asks what becomes of a group's emoticons and reports the answer
 * in a single signal. The constructor builds the form, wires its buttons and starts on the choice
 * that keeps the emoticons; showDialog then fills in the group and its possible targets each time.
 * A radio click updates the stored choice, and the confirm button closes the window and emits that
 * choice with the group and target. Having no system frame, the window is dragged by its title
 * area through the mouse handlers.
 */
#include "panel/deleteemogroupwidget.h"
#include "ui_deleteemogroupwidget.h"

#include "core/commonfun.h"
#include "records/account/sysuidata.h"

#include <QIcon>
#include <QMouseEvent>

namespace {

constexpr int kDeleteTitleBand = 135;

// The dialogs' style: the skin's last five texts, the radio-button sheets.
QString dialogStyle(const SysUIData &skin)
{
    return skin.radioButtonStyle + skin.radioUncheckedHoverStyle + skin.radioCheckedStyle
        + skin.radioCheckedHoverStyle + skin.radioDisabledStyle;
}

} // namespace

DeleteEmoGroupWidget::DeleteEmoGroupWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeleteEmoGroupWidget)
{
    ui->setupUi(this);
    ui->deleteSaveRadioBtn->setChecked(true);
    // Set by hand because setChecked does not emit clicked, so slot_getDelType has not run. The
    // radio button, this value and the enabled drop button must start out agreeing.
    m_deleteType = 1;
    ui->comboBox->setDropButtonEnabled(true);
    ui->widget->setTitleHeight(kDeleteTitleBand);
    ui->macMinMaxWidget->hide();
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnSure->setStyleType(0);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    retranslate();
    CommonFun::scaleWidgetByDpi(this);

    connect(ui->deleteAllRadioBtn, &QRadioButton::clicked, this,
            &DeleteEmoGroupWidget::slot_getDelType);
    connect(ui->deleteSaveRadioBtn, &QRadioButton::clicked, this,
            &DeleteEmoGroupWidget::slot_getDelType);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &DeleteEmoGroupWidget::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &DeleteEmoGroupWidget::slot_close);
    connect(ui->btnCancel, &PushButtonEx::clicked, this, &DeleteEmoGroupWidget::slot_close);
    connect(ui->btnSure, &PushButtonEx::clicked, this, &DeleteEmoGroupWidget::slot_getDelInfo);
}

DeleteEmoGroupWidget::~DeleteEmoGroupWidget()
{
    // Frees just the struct of pointers; the child widgets belong to this window and go with it.
    delete ui;
}

void DeleteEmoGroupWidget::retranslate()
{
    // Must come first: it writes the form's own texts, which the lines below then replace.
    ui->retranslateUi(this);
    setWindowTitle(tr("delGroup"));
    ui->btnClose->setToolTip(tr("close"));
    ui->btnSure->setText(QStringLiteral("确定"));
    ui->btnCancel->setText(QStringLiteral("取消"));
}

void DeleteEmoGroupWidget::showDialog(const QString &group, const QStringList &groups)
{
    // Read again at each showing, so a skin changed since the last one takes effect.
    setStyleSheet(dialogStyle(CommonFun::getCurrentSkin()));
    m_moveToItems = QStringList { QObject::tr("default") } + groups;
    // A group cannot be its own target: deleting B out of A, B, C offers the default group, A and
    // C.
    m_moveToItems.removeOne(group);
    m_group = group;
    ui->comboBox->clear();
    ui->comboBox->addItems(m_moveToItems);
    ui->comboBox->setCurrentIndex(0);
    show();
    activateWindow();
}

void DeleteEmoGroupWidget::slot_close()
{
    close();
}

void DeleteEmoGroupWidget::slot_getDelType()
{
    // Both radio buttons lead here, so the choice is read from the button's state and not from the
    // sender.
    m_deleteType = ui->deleteAllRadioBtn->isChecked() ? 0 : 1;
    ui->comboBox->setDropButtonEnabled(m_deleteType == 1);
}

void DeleteEmoGroupWidget::slot_getDelInfo()
{
    // Type 0 has no target, so the receiver gets an empty name whatever the combo box shows.
    const QString target = m_deleteType == 0 ? QString() : ui->comboBox->currentText();
    // Closed before the signal, so directly connected slots run with this modal window already
    // gone.
    close();
    emit signal_delEmoGroup(m_deleteType, m_group, target);
}

void DeleteEmoGroupWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DeleteEmoGroupWidget::mousePressEvent(QMouseEvent *event)
{
    // The drag area starts 3 pixels from the left edge and reaches 10 pixels below the title; a
    // press elsewhere leaves m_dragging false and later moves are ignored.
    const QRect band(3, 0, ui->titleWidget->width(), ui->titleWidget->height() + 10);
    m_dragging = event->button() == Qt::LeftButton && band.contains(event->pos());
    if (m_dragging)
        m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void DeleteEmoGroupWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void DeleteEmoGroupWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
