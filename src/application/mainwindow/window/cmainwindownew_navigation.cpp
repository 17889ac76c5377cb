// The navigation bar: what a click on each button does, the plug-in panels
// embedded into the stacked area, the colleague-circle page and the feature
// switches that show, hide and retitle buttons.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "appcenter/chttpgetthirdpartyreallink.h"
#include "appcenter/httpworkbenchrelated.h"
#include "basedialogex.h"
#include "cmenuex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "errormessage.h"
#include "eventmanager.h"
#include "facade/httpmgr.h"
#include "iplugin.h"
#include "json/jsonaccess.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "navigation/navigationpages.h"
#include "navigation/workbenchemployeeid.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/account/loginuserinfo.h"
#include "records/feed/workbenchroledata.h"
#include "settings/chttpsubmitlog.h"
#include "settings/userconfig.h"
#include "statistics/statisticslogaccess.h"
#include "widgets/activitywidget.h"
#include "analytics/vkwrapper.h"

#include <json/json.h>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The error line of a plug-in that has no interface.
QString missingPluginLine(const char *pluginId)
{
    const QString id = QString::fromLatin1(pluginId);
    // Translates a plug-in id into the name of its constant, so that the log line can be read
    // without looking the id up.
    const struct
    {
        const char *guid;
        const char *name;
    } names[] = {
        { PLUGIN_ID_TALKPANEL, "PLUGIN_ID_TALKPANEL" }, { PLUGIN_ID_PEERPANEL, "PLUGIN_ID_PEERPANEL" },
        { PLUGIN_ID_FEEDPANEL, "PLUGIN_ID_FEEDPANEL" }, { PLUGIN_ID_DESKPANEL, "PLUGIN_ID_DESKPANEL" },
        { PLUGIN_ID_HELPDESK, "PLUGIN_ID_HELPDESK" },   { PLUGIN_ID_AVCORE, "PLUGIN_ID_AVCORE" },
    };
    for (const auto &entry : names) {
        if (id == QLatin1String(entry.guid))
            return QString::fromLatin1(entry.name) + QStringLiteral(" interfaces is null");
    }
    // An id outside the table is logged as it is.
    return id + QStringLiteral(" interfaces is null");
}

IPlugin *plugin(const char *pluginId)
{
    return PluginManager::instance()->getPlugin(QString::fromLatin1(pluginId));
}

} // namespace

void CMainWindowNew::loadOnDemand(const char *pluginId)
{
    // A plug-in already loaded is not requested again. Nothing is returned, so callers that depend
    // on the plug-in ask for its interface afterwards.
    if (!PluginManager::instance()->isLoaded(QString::fromLatin1(pluginId)))
        MainEventProcess::requestPluginLoad(QString::fromLatin1(pluginId));
}

// Creates the plug-in's widget, records it in m_panels and puts it into the given layout. False
// means that the plug-in has no interface; in that case neither m_panels nor m_embedded is changed
// here, and a caller that did not mark the panel itself tries again next time.
bool CMainWindowNew::embedPanel(Panel panel, const char *pluginId, QVBoxLayout *layout,
                                const std::function<void()> &afterCreate)
{
    IPlugin *source = plugin(pluginId);
    if (!source) {
        MAINWINDOW_LOG(4) << missingPluginLine(pluginId);
        return false;
    }
    QWidget *widget = source->createWidget(nullptr);
    m_panels.insert(panel, widget);
    // Runs once the widget is recorded but before it is placed. Contacts and workbench use it to
    // report the maximized state to the new panel.
    if (afterCreate)
        afterCreate();
    if (widget)
        placeEmbedded(widget, layout);
    m_embedded.insert(panel, true);
    return true;
}

void CMainWindowNew::placeEmbedded(QWidget *panel, QVBoxLayout *layout)
{
    layout->addWidget(panel);
    // Gives the layout the size of the current page at once instead of waiting for the next layout
    // pass.
    if (QWidget *page = ui->mainStackedWidget->currentWidget())
        layout->setGeometry(page->geometry());
    panel->setAttribute(Qt::WA_MouseTracking);
    // Focus set on the window goes on to this panel. A widget has one focus proxy, so the panel
    // embedded last takes over from the earlier ones.
    setFocusProxy(panel);
    // The panel's events pass through the window's eventFilter before the panel sees them.
    panel->installEventFilter(this);
}

// Marks the given button and clears the mark on the others in the list, so at most one of them is
// selected. Only the flag changes here; the look follows when restyleButtons or updateStyle runs.
void CMainWindowNew::selectButton(ContactBtn *button)
{
    for (ContactBtn *each :
         { ui->btnMessage, ui->btnContact, ui->btnApplication, ui->btnDynamic, ui->btnCollect,
           ui->btnHistoyMessage, ui->btnSetting, ui->btnCustomerService, ui->btnWorkBench,
           ui->btnMail, ui->btnSchedule, ui->btnOnlineDoc, ui->btnMultiMeeting })
        each->m_bSelected = each == button;
}

void CMainWindowNew::restyleButtons()
{
    for (ContactBtn *each :
         { ui->btnMessage, ui->btnContact, ui->btnApplication, ui->btnDynamic, ui->btnCollect,
           ui->btnHistoyMessage, ui->btnSetting, ui->btnCustomerService, ui->btnWorkBench,
           ui->btnMail, ui->btnSchedule, ui->btnOnlineDoc, ui->btnMultiMeeting })
        each->updateStyle();
}

// Sends a small JSON record of the feature used. The callers pass 1 for partner links of kind 0
// and 2, 2 for the message manager, 3 for the file manager and 4 for favourites; opening the file
// manager thus sends source "pc" and type 3.
void CMainWindowNew::submitUsageLog(int type)
{
    Json::Value content(Json::objectValue);
    content["source"] = "pc";
    content["type"] = type;
    auto *client = new CHttpSubmitLog;
    client->submitLog(13, JsonAccess::writeStyled(content));
}

// Handles a click by button type. A branch that changes page sets the selection first, and the
// statistics code it leaves in statisticsId is submitted once at the end. Branches that return
// early skip both that submission and the restyling, which is how a panel or link that could not
// be opened goes uncounted.
void CMainWindowNew::slot_buttonClicked(int btnType)
{
    const int index = ui->mainStackedWidget->currentIndex();
    const int shown = NavigationPages::shownType(index);
    MAINWINDOW_LOG(2) << "entry fun CMainWindowNew::slot_buttonClicked(int btnType): " << btnType
                      << " index: " << index;
    // A click on the page already shown does nothing. Two cases must still pass: before the chat
    // panel is embedded, a click of type 0 has to create it even though page 0 may be showing, and
    // the workbench, type 5, asks for its role list on every click.
    if (btnType == shown && m_embedded.value(Panel::Chat) && btnType != 5) {
        MAINWINDOW_LOG(2) << "exit fun CMainWindowNew::slot_buttonClicked(int btnType):  has selected";
        return;
    }

    QString statisticsId;
    switch (btnType) {
    case 0:
        selectButton(ui->btnMessage);
        ui->mainStackedWidget->setCurrentIndex(0);
        // The first click embeds the chat panel; later ones only send event 4680 to the existing
        // one.
        if (!m_embedded.value(Panel::Chat)) {
            if (!embedPanel(Panel::Chat, PLUGIN_ID_TALKPANEL, ui->verticalLayout_message))
                return;
        } else {
            MainEventProcess::sendEvent4680();
        }
        statisticsId = QStringLiteral("2_1_1");
        break;
    case 1:
        selectButton(ui->btnContact);
        ui->mainStackedWidget->setCurrentIndex(1);
        // The maximized state is sent just once, when the panel is created; later clicks only
        // change the page.
        if (!m_embedded.value(Panel::Contacts)
            && !embedPanel(Panel::Contacts, PLUGIN_ID_PEERPANEL, ui->verticalLayout_contact,
                           [this] { MainEventProcess::sendEvent4202(m_bMaximized); }))
            return;
        statisticsId = QStringLiteral("2_1_2");
        break;
    case 2:
        // The applications button is always hidden and does nothing.
        break;
    case 3:
        // Leaves statisticsId empty, so this button adds no statistics entry, but the restyling at
        // the end still runs.
        showDynamicPanel(QString());
        break;
    case 4:
        selectButton(ui->btnCollect);
        ui->mainStackedWidget->setCurrentIndex(4);
        showFavoritePanel();
        submitUsageLog(4);
        statisticsId = QStringLiteral("2_2_4");
        break;
    case 5:
        // openWorkBench submits its own statistics and restyles the buttons itself, so the common
        // ending is skipped.
        openWorkBench();
        return;
    case 6:
        if (!m_pMainMenu)
            buildMainMenu();
        else
            refreshMainMenu();
        {
            // Adds up the offsets of the central widget, the title widget and the button to get
            // the button's place in window coordinates, which the next step turns into screen
            // coordinates.
            const QPoint reference = ui->btnSetting->mapToParent(
                ui->titleWidget->mapToParent(ui->centralWidget->pos()));
            const QPoint global = mapToGlobal(reference);
            // The menu runs its own event loop, in which a chosen entry may lead to this window
            // being deleted. The guarded pointer turns null then, and the method leaves without
            // touching a member.
            QPointer<CMainWindowNew> self(this);
            // Subtracting the negative x moves the menu right, and the y part moves it up by 30
            // for each entry. Unscaled, with seven entries, a button at (100, 700) puts the menu
            // at (150, 490).
            m_pMainMenu->exec(global - CommonFun::scalePointByDpi(-50, 30 * m_nMenuItemCount));
            if (!self)
                return;
        }
        break;
    case 7:
        // Works like the menu entry of the same purpose, with no change of page or selected
        // button.
        MainEventProcess::sendEvent4254(QString());
        submitUsageLog(2);
        break;
    case 8:
        // The dot goes away on the click itself, even if the plug-in turns out to have no
        // interface and the branch ends early.
        if (m_pCustomerServiceDot)
            m_pCustomerServiceDot->hide();
        loadOnDemand(PLUGIN_ID_HELPDESK);
        if (!plugin(PLUGIN_ID_HELPDESK)) {
            MAINWINDOW_LOG(4) << missingPluginLine(PLUGIN_ID_HELPDESK);
            return;
        }
        MainEventProcess::sendEvent4747();
        statisticsId = QStringLiteral("2_2_6");
        break;
    case 9:
        openFileManager(QStringLiteral("mucsharefile"), QString());
        submitUsageLog(3);
        break;
    case 10:
        // False means offline, and then nothing is counted. True only says that the request was
        // started: a link that fails to resolve later has already been counted.
        if (!openPartnerLink(0))
            return;
        submitUsageLog(1);
        statisticsId = QStringLiteral("2_2_3");
        break;
    case 11:
        if (!openPartnerLink(1))
            return;
        statisticsId = QStringLiteral("2_2_5");
        break;
    case 12:
        // On the first click the hint is stored as seen and its dot deleted, before the connection
        // is checked. An offline attempt therefore uses up the hint too.
        if (!m_bOnlineDocOpened) {
            UserConfig::setRedStarTipOnlineWdWidgetOpen(true);
            m_bOnlineDocOpened = true;
            delete m_pOnlineDocDot;
            m_pOnlineDocDot = nullptr;
        }
        if (!openPartnerLink(2))
            return;
        submitUsageLog(1);
        statisticsId = QStringLiteral("2_2_2");
        break;
    case 13:
        selectButton(ui->btnMultiMeeting);
        // Button type and page index part here: type 13 shows page 6. The test at the top of this
        // method therefore compares with NavigationPages::shownType and not with the bare index.
        ui->mainStackedWidget->setCurrentIndex(6);
        if (!m_embedded.value(Panel::Meetings)) {
            if (!plugin(PLUGIN_ID_AVCORE))
                MainEventProcess::requestPluginLoad(QString::fromLatin1(PLUGIN_ID_AVCORE));
            // A meetings page whose plug-in has no interface stays empty.
            if (plugin(PLUGIN_ID_AVCORE))
                embedPanel(Panel::Meetings, PLUGIN_ID_AVCORE, ui->verticalLayout_MultiMeeting);
        }
        statisticsId = QStringLiteral("2_2_1");
        break;
    default:
        break;
    }
    if (!statisticsId.isEmpty())
        StatisticsLogAccess::instance()->submitLog(statisticsId);
    restyleButtons();
    MAINWINDOW_LOG(2) << "exit fun CMainWindowNew::slot_buttonClicked(int btnType)";
}

// Shows the workbench page, embeds its panel if needed, then asks for the user's roles on each
// opening. It takes the place of the common ending of slot_buttonClicked, so it submits the
// statistics and restyles the buttons on its own.
void CMainWindowNew::openWorkBench()
{
    selectButton(ui->btnWorkBench);
    ui->mainStackedWidget->setCurrentIndex(5);
    if (m_pWorkBenchDot)
        m_pWorkBenchDot->hide();
    if (!m_embedded.value(Panel::WorkBench)) {
        // Set first: a DeskPanel without interface is asked once per process.
        m_embedded.insert(Panel::WorkBench, true);
        loadOnDemand(PLUGIN_ID_DESKPANEL);
        // If the plug-in has no interface, this click ends here, before the role request and the
        // statistics.
        if (!embedPanel(Panel::WorkBench, PLUGIN_ID_DESKPANEL, ui->verticalLayout_appNew,
                        [this] { MainEventProcess::sendEvent4996(m_bMaximized); }))
            return;
    }
    // Without an application context there is no login record, and the employee number stays
    // empty.
    const LoginUserInfo *account = CommonFun::getAppContext()
                                       ? CommonFun::getAppContext()->getLoginUserInfo()
                                       : nullptr;
    // The login record's employee number: the text that follows the user id.
    const QString employeeNumber = account ? account->loginText14 : QString();
    auto *roles = new HttpWorkBenchRelated;
    // Connected before the request is sent. The answer arrives in slot_getWorkBenchRoleListFinish,
    // which stores the roles and tells the panel.
    connect(roles, &HttpWorkBenchRelated::signal_getWorkBenchRoleListFinish, this,
            &CMainWindowNew::slot_getWorkBenchRoleListFinish);
    roles->getRoleList(WorkbenchEmployeeId::of(employeeNumber, CommonFun::getCurrentUserId(),
                                               CommonFun::getCompanyCode()));
    StatisticsLogAccess::instance()->submitLog(QStringLiteral("2_1_3"));
    // Analytics start with the first opening of the workbench that gets this far, and the flag
    // keeps later openings from starting them again.
    if (!m_bAnalyticsStarted) {
        MAINWINDOW_LOG(3) << "enter CMainWindowNew:VkWrapper ";
        startAnalytics();
        m_bAnalyticsStarted = true;
        MAINWINDOW_LOG(3) << "exist CMainWindowNew:VkWrapper ";
    }
    restyleButtons();
    MAINWINDOW_LOG(2) << "exit fun CMainWindowNew::slot_buttonClicked(int btnType)";
}

// Resolves a partner address and leaves the opening to slot_GetMailThirdPartyRealLinkFinish, which
// passes the result to openMailContainer. Button types 10, 11 and 12 pass kinds 0, 1 and 2.
bool CMainWindowNew::openPartnerLink(int kind)
{
    // Offline, the user gets a message and no request is made; kind 2 has its own wording, the
    // same choice as when a link fails to resolve.
    if (!CommonFun::isConnected()) {
        auto *dialog = new BaseDialogEx(nullptr, tr("tip"),
                                        kind == 2 ? tr("offlineretryonline") : tr("mailDisconnect"),
                                        180, 6, 0);
        dialog->execDialog();
        delete dialog;
        return false;
    }
    const QString url = kind == 0   ? getUrlIdsOauth20AuthorizeAppClient2()
                        : kind == 1 ? getUrlCalendarExecuteNewCalendarForPC()
                                    : getUrlWdRoot();
    auto *resolver = new CHttpGetThirdPartyRealLink;
    // The signal carries no kind, so it travels on the resolver and the slot reads it back through
    // sender(). Without this line the property would read as 0 and every link would open as kind
    // 0.
    resolver->setProperty("type", kind);
    connect(resolver,
            qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
            this, &CMainWindowNew::slot_GetMailThirdPartyRealLinkFinish);
    resolver->GetThirdPartyRealLink(url, false);
    return true;
}

// Brings up the window, selects the circle page, embeds its panel on first use and then passes on
// what is waiting for it. The button calls it with an empty argument, showDynamicTopic with a
// topic. A payload stored in m_pendingFeedRequest is sent along at the next request.
void CMainWindowNew::showDynamicPanel(const QString &argument)
{
    slot_showMainWindow();
    ui->btnDynamic->m_bSelected = true;
    for (ContactBtn *each : { ui->btnContact, ui->btnApplication, ui->btnMessage, ui->btnSetting,
                              ui->btnCollect, ui->btnHistoyMessage, ui->btnWorkBench, ui->btnMail,
                              ui->btnSchedule, ui->btnOnlineDoc })
        each->m_bSelected = false;
    ui->mainStackedWidget->setCurrentIndex(3);

    // Remembers whether the panel was created in this call, because a new panel needs a first
    // request even when nothing is waiting.
    bool embeddedNow = false;
    if (!m_embedded.value(Panel::Circle)) {
        loadOnDemand(PLUGIN_ID_FEEDPANEL);
        if (!embedPanel(Panel::Circle, PLUGIN_ID_FEEDPANEL, ui->verticalLayout_Dynamice))
            return;
        embeddedNow = true;
    }

    using Request = void (*)(bool, const QString &, const QByteArray &, int);
    // Events 4311 and 4923 take the same parameters, so one pointer serves both and the cases
    // below are written once. It stays null for feature 10, whose event has no room for a payload,
    // and when none of the three is enabled.
    Request request = nullptr;
    const bool feed = MainEventProcess::isFeatureEnabled(0);
    if (feed) {
        request = &MainEventProcess::sendEvent4311;
    } else if (MainEventProcess::isFeatureEnabled(10)) {
        MainEventProcess::sendEvent4315(m_bMaximized);
    } else if (MainEventProcess::isFeatureEnabled(13)) {
        request = &MainEventProcess::sendEvent4923;
    }

    // Three cases send a request: an argument is always sent, a panel just embedded is always
    // filled, and an existing panel is only addressed when a payload is pending. A plain click on
    // an existing panel with nothing pending thus sends no request.
    if (request) {
        const bool pending = !m_pendingFeedRequest.isEmpty();
        if (!argument.isEmpty()) {
            request(m_bMaximized, argument, pending ? m_pendingFeedRequest : QByteArray(),
                    m_nPendingFeedKind);
            // Cleared once handed over, so that the same payload is not sent again on the next
            // click.
            m_pendingFeedRequest.clear();
            // showDynamicTopic comes here without passing through slot_buttonClicked, whose ending
            // would otherwise renew the look of the buttons.
            ui->btnDynamic->updateStyle();
            for (ContactBtn *each :
                 { ui->btnContact, ui->btnApplication, ui->btnMessage, ui->btnSetting,
                   ui->btnCollect, ui->btnHistoyMessage, ui->btnWorkBench, ui->btnMail,
                   ui->btnSchedule, ui->btnOnlineDoc })
                each->updateStyle();
        } else if (embeddedNow) {
            if (pending)
                request(m_bMaximized, QString(), m_pendingFeedRequest, m_nPendingFeedKind);
            else
                request(m_bMaximized, QString(), QByteArray(), 0);
            m_pendingFeedRequest.clear();
        } else if (pending) {
            request(m_bMaximized, QString(), m_pendingFeedRequest, m_nPendingFeedKind);
            m_pendingFeedRequest.clear();
        }
        if (feed)
            MainEventProcess::sendEvent4692();
    }
    m_embedded.insert(Panel::Circle, true);
}

// Makes sure the contacts panel exists without changing the page or the selected button, then
// sends event 4903. The event is left out if the plug-in has no interface.
void CMainWindowNew::ensureContactPanel()
{
    if (!m_embedded.value(Panel::Contacts)) {
        // A friends plug-in that is not loaded is asked for first.
        loadOnDemand(PLUGIN_ID_PEERPANEL);
        // Into the contacts page, whichever page shows.
        if (!embedPanel(Panel::Contacts, PLUGIN_ID_PEERPANEL, ui->verticalLayout_contact,
                        [this] { MainEventProcess::sendEvent4202(m_bMaximized); }))
            return;
    }
    MainEventProcess::sendEvent4903();
}

// Prepares the workbench panel in the background: no page change, role request or statistics. A
// later openWorkBench finds the panel marked as embedded and adds only those parts.
void CMainWindowNew::ensureWorkBenchPanel()
{
    if (!m_embedded.value(Panel::WorkBench)) {
        m_embedded.insert(Panel::WorkBench, true);
        loadOnDemand(PLUGIN_ID_DESKPANEL);
        if (!embedPanel(Panel::WorkBench, PLUGIN_ID_DESKPANEL, ui->verticalLayout_appNew))
            return;
    }
    MainEventProcess::sendEvent4904();
}

void CMainWindowNew::openFileManager(const QString &tab, const QString &argument)
{
    // The plug-in is requested before the event that opens the manager.
    loadOnDemand(PLUGIN_ID_DOCCORE);
    MainEventProcess::sendEvent4577(tab, argument);
}

void CMainWindowNew::showHotKeyConflict(int conflictKind)
{
    // Kind 3 shows no message.
    if (conflictKind == 3)
        return;
    auto *message = new ErrorMessage;
    // No member keeps the message, so it has to delete itself when closed.
    message->setAttribute(Qt::WA_DeleteOnClose);
    connect(message, &ErrorMessage::signal_OpenSysSetUi, this,
            &CMainWindowNew::slot_OpenHotKeySetUi);
    // Not modal, so the user can go on working; the button for the settings answers later through
    // slot_OpenHotKeySetUi.
    message->setModal(false);
    message->showHotKeyConflict(tr("hotkeyConflict"), conflictKind);
}

// Brings the buttons into line with the feature switches, and can be called again when those
// change. The circle button serves three features: feature 0 decides the tooltip and notice count
// before feature 13, and feature 10 alone shows the button but leaves both as they were.
void CMainWindowNew::updateFeatureButtons()
{
    const bool feed = MainEventProcess::isFeatureEnabled(0);
    const bool topic = MainEventProcess::isFeatureEnabled(10);
    const bool forum = MainEventProcess::isFeatureEnabled(13);
    if (feed || topic || forum) {
        ui->btnDynamic->show();
        if (feed) {
            ui->btnDynamic->setToolTip(tr("colleagueCircle"));
            m_nCircleKind = 0;
            HttpMgr::instance()->getNoticeCount(0);
        } else if (forum) {
            ui->btnDynamic->setToolTip(tr("forum"));
            m_nCircleKind = 1;
            HttpMgr::instance()->getNoticeCount(1);
        }
    } else {
        ui->btnDynamic->hide();
    }

    ui->btnApplication->hide();
    ui->btnWorkBench->setVisible(MainEventProcess::isFeatureEnabled(6));

    // Created once; further calls keep the existing widget and its place.
    if (MainEventProcess::isFeatureEnabled(14) && !m_pActivityWidget) {
        m_pActivityWidget = new ActivityWidget(this);
        m_pActivityWidget->show();
        // Measured from the lower right corner of the window. Unscaled, a 100 by 80 widget in a
        // 1000 by 700 window lands at x 1000 - 100 - 95 = 805 and y 700 - 80 - 130 = 490.
        m_pActivityWidget->move(width() - m_pActivityWidget->width() - CommonFun::scaleByDpi(95),
                                height() - m_pActivityWidget->height()
                                    - CommonFun::scaleByDpi(130));
        connect(m_pActivityWidget, &ActivityWidget::signal_clickActivityWidget, this,
                &CMainWindowNew::slot_openInnerBrowser);
    }

    // Both the switch and a group company code are needed; the result changes only the tooltip,
    // not whether the button shows.
    const bool portal = CommonFun::isFeatureEnabled(20)
                        && CommonFun::isGroupCompanyCode(CommonFun::getCompanyCode());
    ui->btnWorkBench->setToolTip(portal ? tr("myDesk") : tr("workBench"));
    ui->btnOnlineDoc->setVisible(MainEventProcess::isFeatureEnabled(49));
    MainEventProcess::sendEvent4600();
}

// The library is initialised before reporting starts, and the login is reported last. The method
// has no guard of its own against a second start; openWorkBench keeps that in m_bAnalyticsStarted.
void CMainWindowNew::startAnalytics()
{
    VkWrapper *analytics = VkWrapper::getInstance();
    analytics->InitVkLib();
    analytics->StartReport();
    analytics->LoginReport(CommonFun::getCurrentUserId());
}
