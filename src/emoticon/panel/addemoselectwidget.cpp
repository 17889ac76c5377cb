/*
 * Lets the user file a list of pictures into a custom emoticon group. setData stores the pictures
 * and takes a fresh group list, fillCombo rebuilds the drop-down from it, and confirming hands the
 * chosen group and the files to the shared CEmoticonManager, whose worker is then started. The
 * window keeps its pictures and groups between uses, so setData has to run before each showing.
 */
#include "panel/addemoselectwidget.h"
#include "ui_addemoselectwidget.h"

#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "errormessage.h"
#include "panel/cimagetable.h"
#include "panel/groupnameprompt.h"
#include "records/account/sysuidata.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr int kAddTitleBand = 38;

} // namespace

AddEmoSelectWidget::AddEmoSelectWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AddEmoSelectWidget)
    , m_defaultItem { QObject::tr("default") }
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("添加表情"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
    ui->backWidget->setTitleHeight(kAddTitleBand);
    ui->macMinMaxWidget->hide();
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->pbtnIcon->setFont(CommonFun::getIconFont());
    ui->pbtnIcon->setText(QString(QChar(0xE609)));
    ui->pbtnAddGroup->setText(tr("newgroup"));
    ui->pbtnConfirm->setText(QStringLiteral("确定"));
    ui->pbtnConfirm->setStyleType(0);
    ui->pbtnCancel->setText(QStringLiteral("取消"));
    applySkin();
    CommonFun::scaleWidgetByDpi(this);

    connect(ui->btnClose, &CIconButtonEx::clicked, this, &AddEmoSelectWidget::slot_Close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &AddEmoSelectWidget::slot_Close);
    connect(ui->pbtnConfirm, &PushButtonEx::clicked, this,
            &AddEmoSelectWidget::slot_addEmoToGroup);
    connect(ui->pbtnCancel, &PushButtonEx::clicked, this, &AddEmoSelectWidget::slot_cancel);
    connect(ui->pbtnIcon, &QPushButton::clicked, this, &AddEmoSelectWidget::slot_AddGroup);
    connect(ui->pbtnAddGroup, &QPushButton::clicked, this, &AddEmoSelectWidget::slot_AddGroup);
}

AddEmoSelectWidget::~AddEmoSelectWidget()
{
    delete ui;
}

void AddEmoSelectWidget::applySkin()
{
    const QString colour = CommonFun::getCurrentSkin().color44;
    ui->pbtnIcon->setStyleSheet(
        QStringLiteral("background:transparent;text-align: center;font: 12px;color: %1;").arg(colour));
    ui->pbtnAddGroup->setStyleSheet(
        QStringLiteral("background:transparent;text-align: center;font: 14px;color: %1;").arg(colour));
}

// Row 0 is the default group and custom group i sits at row i + 1, because the default item is put
// in front of the custom list.
void AddEmoSelectWidget::fillCombo(int selectRow)
{
    m_comboItems = m_defaultItem + m_customGroups;
    ui->comboBox->clear();
    ui->comboBox->addItems(m_comboItems);
    ui->comboBox->setCurrentIndex(selectRow);
}

void AddEmoSelectWidget::setData(const QStringList &pictures)
{
    m_pictures = pictures;
    m_customGroups = CEmoticonManager::instance()->getGroupList();
    fillCombo(0);
}

// The argument goes unused: applySkin asks CommonFun for the current skin, so that must already be
// the new one when this slot runs.
void AddEmoSelectWidget::slot_SkinChange(SysUIData)
{
    applySkin();
    repaint();
}

void AddEmoSelectWidget::slot_Close()
{
    close();
}

void AddEmoSelectWidget::slot_cancel()
{
    close();
}

void AddEmoSelectWidget::slot_addEmoToGroup()
{
    // Only a lone picture is checked for existence; a longer list goes to the manager as it is.
    if (m_pictures.size() == 1 && !QFileInfo::exists(m_pictures.first())) {
        close();
        emit signal_picNotexist();
        return;
    }
    const QString group = ui->comboBox->currentText();
    CEmoticonManager *manager = CEmoticonManager::instance();
    // A group that already holds kMaxCells pictures is refused with a notice, and the window stays
    // open so that another group can be chosen.
    if (CEmoticonManager::getEmoticonByGroup(group).size() < CImageTable::kMaxCells) {
        // startWorker is given neither group nor files, so both must be set before it.
        manager->setCurrentGroup(group);
        manager->setAddFileList(m_pictures);
        manager->startWorker(0);
        close();
        return;
    }
    ErrorMessage notice(QString(), QStringLiteral("确定"), nullptr);
    notice.showMessage(tr("tip"), tr("emoGrpMaxSize"));
}

void AddEmoSelectWidget::slot_AddGroup()
{
    // The window may be destroyed while the prompt waits for an answer; the guarded pointer turns
    // null then, and both the name check and the code below test it.
    QPointer<AddEmoSelectWidget> self(this);
    const QString name
        = GroupNamePrompt::ask(tr("newgroup"), QString(), [self](const QString &name) {
              return self && (self->m_comboItems.contains(name) || name == QObject::tr("default"));
          });
    if (!self)
        return;
    activateWindow();
    show();
    if (name.isEmpty())
        return;
    m_customGroups.append(name);
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(name);
    // Saves the whole list, so the new name must have been appended first.
    manager->saveGroupList(m_customGroups);
    // Selects the new group: with three custom groups the last one is at row 3, after the default
    // at row 0.
    fillCombo(m_customGroups.size());
}

void AddEmoSelectWidget::mousePressEvent(QMouseEvent *event)
{
    const QRect band(0, 0, width(), ui->backWidget->height());
    // A drag starts only from a left press inside the band; m_dragging carries that decision to
    // the move events.
    m_dragging = event->button() == Qt::LeftButton && band.contains(event->pos());
    if (m_dragging)
        m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void AddEmoSelectWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void AddEmoSelectWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
