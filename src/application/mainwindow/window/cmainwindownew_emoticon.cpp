// The main window's side of the emoticons: the picker and the add-to-group
// dialog the chat plug-ins open over the bus, the cloud set's uploads and
// other devices' changes handed to the manager, the built-in sets' loading
// after login and the map of the emoji packs the user added.
#include "cmainwindownew.h"

#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "custom/loademotionthread.h"
#include "emojipack/emojiplatform.h"
#include "errormessage.h"
#include "geometry/pickerplacement.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "panel/addemoselectwidget.h"
#include "panel/cimageselect.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace {

QRect availableUnderCursor()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

CImageSelect *CMainWindowNew::emoticonPicker()
{
    if (!m_pImageSelect) {
        m_pImageSelect = CImageSelect::instance();
        m_pImageSelect->setPromotionEmoticon(m_bPromotionEnabled, m_strPromotionIconId);
    }
    return m_pImageSelect;
}

void CMainWindowNew::showEmoticonPicker(const QString &owner, const QPoint &at, int mode,
                                        bool partsShown, bool keepOnScreen)
{
    CImageSelect *picker = emoticonPicker();
    picker->showPanel(owner, mode);
    picker->move(PickerPlacement::place(at, picker->size(), availableUnderCursor(), keepOnScreen));
    picker->refreshGroups();
    picker->setCustomEntryVisible(partsShown);
}

void CMainWindowNew::showAddEmoticonDialog(const QStringList &pictures)
{
    // A modal dialog to add nothing would only stand in the user's way.
    if (pictures.isEmpty())
        return;
    if (!m_pAddEmoSelect) {
        m_pAddEmoSelect = new AddEmoSelectWidget;
        connect(m_pAddEmoSelect.data(), &AddEmoSelectWidget::signal_picNotexist, this,
                &CMainWindowNew::slot_picNotexist);
    }
    emoticonPicker();
    m_pAddEmoSelect->setData(pictures);
    CommonFun::centerWidgetOnCursorScreen(m_pAddEmoSelect.data());
    m_pAddEmoSelect->show();
}

bool CMainWindowNew::isEmoticonPickerVisible() const
{
    return m_pImageSelect && m_pImageSelect->isVisible();
}

void CMainWindowNew::addCloudEmoticons(const QStringList &emoticons)
{
    // While the picker loads its cloud page the upload would race the list
    // being read: the user is told to try again instead.
    CEmoticonManager *manager = CEmoticonManager::instance();
    if (m_pImageSelect && manager->cloudPageState() == CEmoticonManager::CloudPageLoading) {
        ErrorMessage message(QString(), QStringLiteral("确定"));
        message.showMessage(tr("tip"), tr("loadingCloudImg"));
        return;
    }
    manager->addCloudEmoticons(emoticons);
}

void CMainWindowNew::queueCloudEmoticon(int kind, const QList<CloudEmotionData> &emoticons,
                                        const QString &text)
{
    // Another device's change matters only once the picker has begun to show
    // the cloud set; the manager holds it until the page has loaded.
    if (!m_pImageSelect)
        return;
    CEmoticonManager *manager = CEmoticonManager::instance();
    if (manager->cloudPageState() == CEmoticonManager::CloudPageNotLoaded)
        return;
    manager->onCloudEmoticonNotify(kind, emoticons, text);
}

void CMainWindowNew::startEmoticonLoader()
{
    if (m_bEmotionThreadStarted)
        return;
    // The built-in emoticons load once per process, on the loader's thread.
    const std::unique_ptr<LoginConfigData> record(MainEventProcess::getLoginUserRecord());
    auto *loader = new LoadEmotionThread(record ? record->userId : QString());
    loader->loadSysEmo();
    m_bEmotionThreadStarted = true;
}

void CMainWindowNew::storeAddedEmojiPacks()
{
    const QMap<QString, QStringList> groups
        = emojiGroupMap(EmojiPlatform::instance()->getAddedEmojiPackets());
    if (groups.isEmpty())
        return;
    if (AppContext *context = CommonFun::getAppContext())
        context->setGroupListMap(groups);
}

QMap<QString, QStringList> CMainWindowNew::emojiGroupMap(const QList<EmojiPacketDetail> &packets)
{
    QMap<QString, QStringList> groups;
    for (const EmojiPacketDetail &packet : packets) {
        QStringList ids;
        ids.reserve(packet.emojis.size());
        for (const EmojiDetail &emoji : packet.emojis)
            ids.append(emoji.emojiId);
        groups.insert(packet.packetId, ids);
    }
    return groups;
}

void CMainWindowNew::slot_picNotexist()
{
    ErrorMessage message(QString(), QStringLiteral("确定"));
    message.showMessage(tr("tip"), tr("noexistpicture"));
}
