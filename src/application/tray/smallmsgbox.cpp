#include "smallmsgbox.h"
#include "ui_smallmsgbox.h"

#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "mainwindowaccess.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "records/messages/messagedata.h"
#include "records/services/cschanneldata.h"
#include "records/services/cservicenumdata.h"
#include "requestlistdelegate.h"
#include "unreadentryroles.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>

namespace {

const int kMaxVisibleRows = 10;
const int kUpdateDelayMs = 200;
const int kHideDelayMs = 1000;
const int kWidth = 274;
const int kRowHeight = 30;
const char kTeamAccount[] = "ke6005626532";
const QChar kFullwidthColon(0xFF1A);

// The message fields the box reads.
int messageType(const MessageData &msg)
{
    return msg.displayKind;
}

// The id after the sender id: for a service number's post in a group, the
// service number's code.
QString postingServiceCode(const MessageData &msg)
{
    return msg.senderJid;
}

QString senderName(const MessageData &msg)
{
    return msg.senderName;
}

QString countText(int count)
{
    return count >= 1000 ? QStringLiteral("(999+)")
                         : QLatin1Char('(') + QString::number(count) + QLatin1Char(')');
}

QString contactName(const FriendData &contact)
{
    QString name = contact.getShowName();
    if (!contact.card.employeeCode.isEmpty())
        name += QLatin1Char('(') + contact.card.employeeCode + QLatin1Char(')');
    return name;
}

} // namespace

SmallMsgBox *SmallMsgBox::instance()
{
    static SmallMsgBox *box = new SmallMsgBox;
    return box;
}

SmallMsgBox::SmallMsgBox()
    : QWidget(nullptr)
    , ui(new Ui::SmallMsgBox)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_MouseTracking);

    m_pModel = new QStandardItemModel(this);
    m_pModel->setSortRole(UnreadEntryRole::SortKey);
    ui->MsgList->setModel(m_pModel);
    m_pDelegate = new RequestListDelegate(this);
    ui->MsgList->setItemDelegate(m_pDelegate);
    ui->MsgList->setMouseTracking(true);

    m_pHideTimer = new QTimer(this);
    ui->ShowTotal->installEventFilter(this);
    ui->ShowTotal->setStyleSheet(QStringLiteral("QLabel#ShowTotal{font: 14px '微软雅黑';}"));

    m_pUpdateTimer = new QTimer(this);
    connect(m_pUpdateTimer, &QTimer::timeout, this, &SmallMsgBox::slot_updateSmallMessageBox);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &SmallMsgBox::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &SmallMsgBox::slot_close);
    connect(m_pHideTimer, &QTimer::timeout, this, &SmallMsgBox::slot_showTimeout);
    connect(ui->AbortShake_btn, &PushButtonEx::clicked, this, &SmallMsgBox::slot_btnAbortShake);
    connect(ui->ReviewAll_btn, &PushButtonEx::clicked, this, &SmallMsgBox::slot_openAllMsgsDialogs);
    connect(ui->MsgList, &QAbstractItemView::clicked, this, &SmallMsgBox::slot_openMsgDialogByJid);
    MainSignalSender *hub = MainSignalSender::instance();
    connect(hub, &MainSignalSender::signal_StrToBlock, this,
            &SmallMsgBox::slot_handleDataAfterOpenDialog);
    connect(hub, &MainSignalSender::signal_friendInfo, this, &SmallMsgBox::slot_updatevcard);
    connect(hub, &MainSignalSender::signal_UpdateFrdHead, this, &SmallMsgBox::slot_updateImg);
    connect(hub, &MainSignalSender::signal_skinChange, this, &SmallMsgBox::slot_skinChange);

    m_strListStyle = QStringLiteral(
        "QListView{border-radius:2px;border: 0px solid rgba(%1, %2);font-size:12px;"
        "font-family:Microsoft YaHei;background:transparent; }");
    ui->MsgList->setStyleSheet(m_strListStyle.arg(QStringLiteral("88,88,88")).arg(255));
    ui->backWidget->setTitleHeight(35);
    ui->backWidget->setSemiTransparent(true);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->btnClose->setIconSize(QSize(18, 18));
    ui->btnClose->setFlat(true);
    ui->macMinMaxWidget->hide();
    ui->AbortShake_btn->setText(QCoreApplication::translate("SmallMsgBox", "取消闪烁"));
    ui->ReviewAll_btn->setText(QCoreApplication::translate("SmallMsgBox", "查看全部"));

    m_bMouseIn = false;
    setMinimumWidth(kWidth);
    CommonFun::scaleWidgetByDpi(this);
}

SmallMsgBox::~SmallMsgBox()
{
    delete m_pUpdateTimer;
    qDeleteAll(m_mapHiddenItems);
    delete ui;
}

void SmallMsgBox::setMainWindowAccess(MainWindowAccess *access)
{
    m_pMainWindow = access;
}

int SmallMsgBox::visibleCount() const
{
    return m_mapVisibleItems.size();
}

void SmallMsgBox::setdata(const QString &frdjid, const MessageData &msg)
{
    IMLOG_DEBUG << "entry fun SmallMsgBox::setdata(const QString &, const MessageData &)" << frdjid;
    const QString time = msg.time;
    const int type = messageType(msg);
    const int count = MainEventProcess::queryEvent4255(frdjid);
    // Nothing unread there (already read, or never counted): no row, and a
    // row the conversation had goes.
    if (count <= 0) {
        if (m_mapVisibleItems.contains(frdjid) || m_mapHiddenItems.contains(frdjid))
            slot_handleDataAfterOpenDialog(frdjid);
        IMLOG_DEBUG << "exit fun SmallMsgBox::setdata(const QString &, const MessageData &)";
        return;
    }

    if (m_mapVisibleItems.isEmpty())
        m_pModel->clear();
    if (QStandardItem *visible = m_mapVisibleItems.value(frdjid)) {
        refreshCount(visible, count, time, type);
    } else {
        QStandardItem *item = buildItem(frdjid, msg, count);
        m_mapVisibleItems.insert(frdjid, item);
        if (m_mapVisibleItems.size() > kMaxVisibleRows)
            holdBackFirstRow();
        m_pModel->appendRow(item);
    }
    if (QStandardItem *copy = m_mapHiddenItems.value(frdjid))
        refreshCount(copy, count, time, type);
    m_pUpdateTimer->start(kUpdateDelayMs);
    IMLOG_DEBUG << "exit fun SmallMsgBox::setdata(const QString &, const MessageData &)";
}

void SmallMsgBox::refreshCount(QStandardItem *item, int count, const QString &time,
                               int messageType) const
{
    item->setData(QStringLiteral("1") + time, UnreadEntryRole::SortKey);
    if (messageType == 6 || messageType == 7)
        item->setData(messageType, UnreadEntryRole::MessageType);
    else if (messageType == 12)
        item->setData(0, UnreadEntryRole::MessageType);
    item->setData(countText(count), UnreadEntryRole::Count);
}

QStandardItem *SmallMsgBox::buildItem(const QString &frdjid, const MessageData &msg,
                                      int count) const
{
    const int type = messageType(msg);
    auto *item = new QStandardItem;
    QString name;
    QString avatar;
    bool square = false;
    bool serviceNumber = false;

    if (CommonFun::isGroupChatId(frdjid)) {
        const MucData group = MainEventProcess::getMucData(frdjid);
        QString groupName = group.roomRemarks.isEmpty() ? group.roomName : group.roomRemarks;
        if (groupName.isEmpty())
            groupName = tr("muc");
        name = tr("muc") + kFullwidthColon + groupName;
        if (type == 39 && msg.noticeContent.srvType == 1) {
            const QString code = postingServiceCode(msg);
            const CServiceNumData service
                = CommonFun::getServiceNumMapOf(QStringList { code }).value(code);
            avatar = MainEventProcess::getHeadImage(frdjid, service.photoPath, 2, QString());
        } else {
            avatar = MainEventProcess::getHeadImage(frdjid, group.headImage, 1, QString());
        }
        square = true;
    } else if (CommonFun::isCustomerServiceJid(frdjid)) {
        const CSChannelData channel = MainEventProcess::queryEvent4799(frdjid);
        QString channelName = channel.channelName;
        channelName.remove(QLatin1Char('\n'));
        if (channelName.isEmpty())
            channelName = tr("customer");
        name = tr("customer") + kFullwidthColon + channelName;
        const QString photo = channel.photoName.isEmpty()
                                  ? QString()
                                  : CSChannelData::photoPathOf(channel.photoName);
        avatar = MainEventProcess::getHeadImage(frdjid, photo, 4, QString());
    } else {
        const FriendData contact = MainEventProcess::getFriendData(frdjid);
        if (frdjid.contains(QLatin1String(kTeamAccount))) {
            name = QStringLiteral("Lumex团队");
            avatar = contact.card.photoPath;
        } else if (type == 38) {
            const QString sender = senderName(msg);
            name = tr("service") + QLatin1Char(':') + (sender.isEmpty() ? tr("service") : sender);
            avatar = MainEventProcess::getHeadImage(frdjid, contact.card.photoPath, 3, QString());
            serviceNumber = true;
        } else {
            name = contactName(contact);
            avatar = MainEventProcess::getHeadImage(frdjid, contact.card.photoPath, 0, QString());
            MainEventProcess::requestVcards(QStringList { frdjid },
                                            QStringList { QString::number(contact.card.version) },
                                            true);
        }
    }
    item->setData(name, UnreadEntryRole::Name);
    item->setData(avatar, UnreadEntryRole::Avatar);
    item->setData(square, UnreadEntryRole::SquareAvatar);
    item->setData(serviceNumber, UnreadEntryRole::ServiceNumber);

    item->setData(frdjid, UnreadEntryRole::Jid);
    item->setData(msg.time, UnreadEntryRole::Time);
    item->setData(type == 6 || type == 7 ? type : 0, UnreadEntryRole::MessageType);
    item->setData(QStringLiteral("1") + msg.time, UnreadEntryRole::SortKey);
    item->setSizeHint(CommonFun::scaleSizeByDpi(QSize(kRowHeight, kRowHeight)));
    item->setData(countText(count), UnreadEntryRole::Count);
    return item;
}

void SmallMsgBox::holdBackFirstRow()
{
    QStandardItem *first = m_pModel->item(0);
    if (!first)
        return;
    const QString jid = first->data(UnreadEntryRole::Jid).toString();
    auto *copy = new QStandardItem;
    copy->setData(jid, UnreadEntryRole::Jid);
    copy->setData(first->data(UnreadEntryRole::MessageType).toInt(), UnreadEntryRole::MessageType);
    for (int role : { int(UnreadEntryRole::Time), int(UnreadEntryRole::SortKey),
                      int(UnreadEntryRole::Count) })
        copy->setData(first->data(role).toString(), role);
    copy->setData(first->data(UnreadEntryRole::SquareAvatar).toBool(),
                  UnreadEntryRole::SquareAvatar);
    for (int role : { int(UnreadEntryRole::Avatar), int(UnreadEntryRole::Name) })
        copy->setData(first->data(role).toString(), role);

    // A conversation held back twice keeps one copy, the newer.
    m_listHiddenJids.removeAll(jid);
    delete m_mapHiddenItems.take(jid);
    m_listHiddenJids.prepend(jid);
    m_mapHiddenItems.insert(jid, copy);
    m_mapVisibleItems.remove(jid);
    m_pModel->removeRow(0);
}

void SmallMsgBox::removeMsgBySequenceAndUpdate(const QString &jid, const QString &sequence)
{
    IMLOG_DEBUG << "entry fun SmallMsgBox::removeMsgBySequenceAndUpdate(QString, QString)" << jid
                << sequence;
    if (QStandardItem *item = m_mapVisibleItems.value(jid)) {
        const int count = MainEventProcess::queryEvent4255(jid);
        if (count == 0) {
            slot_handleDataAfterOpenDialog(jid);
        } else if (count > 0) {
            item->setData(countText(count), UnreadEntryRole::Count);
            updateShowSmallMsgBox();
        }
    }
    IMLOG_DEBUG << "exit fun SmallMsgBox::removeMsgBySequenceAndUpdate(QString, QString)";
}

void SmallMsgBox::slot_handleDataAfterOpenDialog(const QString &jid)
{
    IMLOG_DEBUG << "entry fun SmallMsgBox::slot_handleDataAfterOpenDialog(QString)" << jid;
    m_listHiddenJids.removeAll(jid);
    delete m_mapHiddenItems.take(jid);

    if (QStandardItem *item = m_mapVisibleItems.take(jid)) {
        m_pModel->removeRow(item->row());
        if (!m_listHiddenJids.isEmpty() && m_pModel->rowCount() < kMaxVisibleRows) {
            const QString held = m_listHiddenJids.takeFirst();
            if (QStandardItem *copy = m_mapHiddenItems.take(held)) {
                MessageData refill;
                refill.time = copy->data(UnreadEntryRole::Time).toString();
                refill.displayKind = copy->data(UnreadEntryRole::MessageType).toInt();
                const QString refillJid = copy->data(UnreadEntryRole::Jid).toString();
                delete copy;
                setdata(refillJid, refill);
            }
        }
    }
    updateShowSmallMsgBox();
    IMLOG_DEBUG << "exit fun SmallMsgBox::slot_handleDataAfterOpenDialog(QString)";
}

void SmallMsgBox::removeAll()
{
    IMLOG_DEBUG << "entry fun SmallMsgBox::removeAll()";
    hide();
    m_mapVisibleItems.clear();
    m_listHiddenJids.clear();
    qDeleteAll(m_mapHiddenItems);
    m_mapHiddenItems.clear();
    m_pModel->clear();
    IMLOG_DEBUG << "exit fun SmallMsgBox::removeAll()";
}

void SmallMsgBox::slot_updatevcard(const QMap<QString, FriendData> &mapData)
{
    for (auto it = mapData.cbegin(); it != mapData.cend(); ++it) {
        QStandardItem *item = m_mapVisibleItems.value(it.key());
        if (!item || item->data(UnreadEntryRole::ServiceNumber).toBool())
            continue;
        item->setData(contactName(it.value()), UnreadEntryRole::Name);
        item->setData(it.value().card.photoPath, UnreadEntryRole::Avatar);
    }
}

void SmallMsgBox::slot_updateImg(const QString &jid, const QString &path)
{
    if (QStandardItem *item = m_mapVisibleItems.value(jid))
        item->setData(path, UnreadEntryRole::Avatar);
}

void SmallMsgBox::updateGroupName(const QString &jid, const QString &name)
{
    if (QStandardItem *item = m_mapVisibleItems.value(jid))
        item->setData(tr("muc") + kFullwidthColon + name, UnreadEntryRole::Name);
}

void SmallMsgBox::updateServiceNumInfo(const QString &jid, const QString &iconPath,
                                       const QString &name)
{
    QStandardItem *item = m_mapVisibleItems.value(jid);
    if (!item)
        return;
    item->setData(name.isEmpty() ? tr("service") + QLatin1Char(':') + tr("service")
                                 : tr("service") + kFullwidthColon + name,
                  UnreadEntryRole::Name);
    item->setData(iconPath, UnreadEntryRole::Avatar);
    item->setData(true, UnreadEntryRole::ServiceNumber);
}

void SmallMsgBox::slot_updateSmallMessageBox()
{
    m_pUpdateTimer->stop();
    updateShowSmallMsgBox();
}

void SmallMsgBox::fitHeights()
{
    ui->MsgList->setFixedHeight(m_pModel->rowCount() * CommonFun::scaleByDpi(kRowHeight)
                                + CommonFun::scaleByDpi(10));
    setFixedHeight(ui->MsgList->height() + CommonFun::scaleByDpi(125));
}

void SmallMsgBox::showSmallMsgBox(int x, int y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    fitHeights();
    m_pModel->sort(0, Qt::AscendingOrder);
    update();
    // Flush with the corner of the screen area the task bar leaves free.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint corner(available.x() + available.width(), available.y() + available.height());
    if (m_pModel->rowCount() > 0) {
        move(corner.x() - CommonFun::scaleByDpi(kWidth), corner.y() - height());
        showNormal();
    }
}

void SmallMsgBox::updateShowSmallMsgBox()
{
    ui->MsgList->setSelectionMode(QAbstractItemView::SingleSelection);
    if (m_pModel->rowCount() == 0) {
        hide();
        return;
    }
    fitHeights();
    if (isVisible())
        showSmallMsgBox(0, 0);
    m_pModel->sort(0, Qt::AscendingOrder);
    update();
}

void SmallMsgBox::openChat(const QString &jid, bool serviceNumber)
{
    if (!m_pMainWindow) {
        IMLOG_WARN << "SmallMsgBox: no main window to open the conversation" << jid;
        return;
    }
    m_pMainWindow->openChatWindow(jid, serviceNumber, true);
}

void SmallMsgBox::slot_btnAbortShake()
{
    removeAll();
    emit signal_abortAllShake();
}

void SmallMsgBox::slot_openMsgDialogByJid(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    openChat(index.data(UnreadEntryRole::Jid).toString(),
             index.data(UnreadEntryRole::ServiceNumber).toBool());
    slot_btnAbortShake();
    ui->MsgList->setSelectionMode(QAbstractItemView::NoSelection);
}

void SmallMsgBox::slot_openAllMsgsDialogs()
{
    hide();
    const int rows = m_pModel->rowCount();
    if (rows == 0)
        return;
    const QModelIndex last = m_pModel->index(rows - 1, 0);
    const QString jid = last.data(UnreadEntryRole::Jid).toString();
    if (last.isValid() && !jid.isEmpty() && m_mapVisibleItems.contains(jid))
        openChat(jid, last.data(UnreadEntryRole::ServiceNumber).toBool());
    slot_btnAbortShake();
}

void SmallMsgBox::slot_showTimeout()
{
    stopHideTimer();
    hide();
}

void SmallMsgBox::slot_showMsgBoxAbortShake()
{
    IMLOG_DEBUG << "entry fun SmallMsgBox::slot_showMsgBoxAbortShake()";
    IMLOG_DEBUG << "exit fun SmallMsgBox::slot_showMsgBoxAbortShake()";
}

void SmallMsgBox::slot_close()
{
    stopHideTimer();
    close();
}

void SmallMsgBox::slot_skinChange(const SysUIData &skin)
{
    Q_UNUSED(skin)
}

void SmallMsgBox::slot_enterEvent()
{
    if (!isVisible())
        return;
    m_bMouseIn = true;
    stopHideTimer();
}

void SmallMsgBox::slot_leaveEvent()
{
    if (!isVisible())
        return;
    m_bMouseIn = false;
    startHideTimer();
}

void SmallMsgBox::startHideTimer()
{
    if (!m_pHideTimer->isActive())
        m_pHideTimer->start(kHideDelayMs);
}

void SmallMsgBox::stopHideTimer()
{
    if (m_pHideTimer->isActive())
        m_pHideTimer->stop();
}

bool SmallMsgBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ShowTotal && event->type() == QEvent::KeyPress)
        slot_showMsgBoxAbortShake();
    return QWidget::eventFilter(watched, event);
}

void SmallMsgBox::mouseMoveEvent(QMouseEvent *event)
{
    stopHideTimer();
    QWidget::mouseMoveEvent(event);
}

void SmallMsgBox::enterEvent(QEvent *event)
{
    m_bMouseIn = true;
    QWidget::enterEvent(event);
    stopHideTimer();
}

void SmallMsgBox::leaveEvent(QEvent *event)
{
    m_bMouseIn = false;
    QWidget::leaveEvent(event);
    startHideTimer();
}

void SmallMsgBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslate();
    }
}

void SmallMsgBox::retranslate()
{
    ui->ShowTotal->setText(tr("messageBox"));
    ui->AbortShake_btn->setText(tr("cancelFlicker"));
    ui->ReviewAll_btn->setText(tr("readAll"));
}
