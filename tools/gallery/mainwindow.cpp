// The main window as the user first sees it: in the four looks (two colour
// themes, a gradient theme and a personality theme), with the chat panel's
// stand-in on its first page, with the first-run tips, with the presence
// menu open; and every navigation button, selected and not; then each tab
// with its stand-in's panel, the marks on the bar, the main menu and the
// activity entry; and the database check's waiting window and notices.
#include "basedialogex.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "cwaitloading.h"
#include "errormessage.h"
#include "gallery.h"
#include "iplugin.h"
#include "mainsignalsender.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/account/loginuserinfo.h"
#include "records/account/sysuidata.h"
#include "records/contacts/multiplevcard.h"
#include "records/contacts/myprofiledata.h"
#include "tovaneassets.h"
#include "vcardheadlabel.h"
#include "widgets/contactbtn.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Tests the condition between slices of event handling, so timers and posted work it depends on
// can run meanwhile. The condition comes before the clock: one that already holds returns true
// without handling an event, and false means that more than timeoutMs went by.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The first theme of that name wins. An unknown name gives a default SysUIData, which
// galleryMainWindow recognises by its empty themeName.
SysUIData themeNamed(const QString &name)
{
    for (const SysUIData &theme : CommonFun::getSkinList()) {
        if (theme.themeName == name)
            return theme;
    }
    return SysUIData();
}

void useTheme(const SysUIData &theme)
{
    // The theme is stored before the signal goes out, so a receiver that looks up the current skin
    // finds the new one. The event turn afterwards handles the queued work, such as repaints,
    // before a picture is taken.
    CommonFun::setCurrentSkin(theme);
    MainSignalSender::instance()->emitSkinChange(theme);
    QCoreApplication::processEvents();
}

// Replaces the whole switch map. Off is expressed by leaving SEND_BLESSINGS out, not by a "0";
// WEIBO_TOPIC is on either way.
void setTipsSwitch(bool on)
{
    QMap<QString, QString> switches { { QStringLiteral("WEIBO_TOPIC"), QStringLiteral("1") } };
    if (on)
        switches.insert(QStringLiteral("SEND_BLESSINGS"), QStringLiteral("1"));
    CommonFun::setFeatureSwitches(switches);
}

// The window with its presence menu open, drawn where the menu shows.
QPixmap windowWithMenu(CMainWindowNew *window)
{
    QPixmap picture;
    // Armed before the click because the function returns the picture right after sendEvent. The
    // shot therefore has to happen while the open menu keeps sendEvent waiting in an event loop of
    // its own, and closing the menu lets the call return.
    QTimer::singleShot(300, window, [window, &picture] {
        QWidget *menu = QApplication::activePopupWidget();
        picture = window->grab();
        if (menu) {
            QPainter painter(&picture);
            // The menu is a window of its own, so grabbing the main window leaves it out. Its
            // screen position is turned into window coordinates to draw it where it really stands.
            painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
            menu->close();
        }
    });
    QWidget *dot = window->findChild<QWidget *>(QStringLiteral("lblStatus"));
    // Only the release is sent, without a press. The point is given both in the dot's own
    // coordinates and on the screen, and the held buttons are empty, as they are once the left
    // button is up.
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(4, 4), dot->mapToGlobal(QPoint(4, 4)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dot, &release);
    return picture;
}

// Every navigation button on the navigation bar's own colour: the normal
// row above the selected one.
int saveButtons(GalleryWriter &writer, const SysUIData &theme)
{
    QWidget strip;
    strip.setObjectName(QStringLiteral("strip"));
    // The selector names the strip, so the colour does not spread to the buttons inside it as a
    // plain background rule would.
    strip.setStyleSheet(QStringLiteral("QWidget#strip{background-color:%1;}").arg(theme.color6));
    auto *grid = new QGridLayout(&strip);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each type is a column and the row tells the state: type 6 unselected sits at row 0, column
    // 6, and selected at row 1, column 6. That makes 28 buttons, owned by the strip and deleted
    // with it.
    for (int type = 0; type < 14; ++type) {
        for (int row = 0; row < 2; ++row) {
            auto *button = new ContactBtn(&strip);
            button->setType(type);
            button->m_bSelected = row == 1;
            button->setFixedSize(CommonFun::scaleSizeByDpi(QSize(70, 44)));
            grid->addWidget(button, row, type);
        }
    }
    return writer.save(&strip, QStringLiteral("contactbtn-types")) ? 0 : 1;
}

// A notice of the main window, grabbed while it is up and then closed.
QPixmap noticeOf(const std::function<void()> &open)
{
    QPixmap picture;
    // Set before open() runs, since a modal notice holds open() in its own event loop until it is
    // closed; the timer then fires inside that loop. If open() returns at once, the timer fires in
    // waitFor below instead.
    QTimer::singleShot(300, [&picture] {
        QWidget *notice = QApplication::activeModalWidget();
        // A notice shown without being modal is not reported as the active modal widget, so the
        // visible top-level dialogs are searched. With several of them the last one in the list is
        // taken.
        if (!notice) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<QDialog *>(widget) && widget->isVisible())
                    notice = widget;
            }
        }
        if (notice) {
            // Grabbed before closing, because a dialog may delete itself when it is closed.
            picture = notice->grab();
            notice->close();
        }
    });
    open();
    // Keeps the picture alive until the timer's lambda has written to it. With no notice found the
    // picture stays null, and the wait gives up after five seconds and returns it like that.
    waitFor([&picture] { return !picture.isNull(); }, 5000);
    return picture;
}

// The own card after login: the name and avatar filled, the presence dot in
// its four states, the window offline, and the two notices the login road
// shows without ending the program (an expired login, a failed join query).
int saveOwnCard(GalleryWriter &writer, CMainWindowNew *window)
{
    int failures = 0;
    MyProfileData profile;
    profile.jid = QStringLiteral("u1");
    profile.card.nickName = QStringLiteral("李娜");
    // The slot below takes no argument, so the profile has to be in place before it is called.
    CommonFun::setMyProfileData(profile);
    window->slot_setMyProfileData();
    CommonFun::setConnected(true);

    QWidget *photo = window->findChild<QWidget *>(QStringLiteral("photoWidget"));
    QWidget *name = window->findChild<QWidget *>(QStringLiteral("lblName"));
    const struct
    {
        const char *name;
        void (CMainWindowNew::*choose)();
    } states[] = {
        { "online", &CMainWindowNew::slot_pActOnline },
        { "away", &CMainWindowNew::slot_pActAway },
        { "busy", &CMainWindowNew::slot_pActBusy },
        { "offline", &CMainWindowNew::slot_pActOffline },
    };
    // The area joins the avatar's and the name's rectangles in window coordinates and adds 8
    // pixels on each side. An avatar of 40 x 40 at (10, 10) and a name of 80 x 20 at (60, 15) join
    // to 130 x 40 at (10, 10), and the picture covers 146 x 56 from (2, 2).
    for (const auto &state : states) {
        (window->*state.choose)();
        QCoreApplication::processEvents();
        // Drawn from the window, which paints the bar's colour behind the card.
        const QRect area = QRect(photo->mapTo(window, QPoint(0, 0)), photo->size())
                               .united(QRect(name->mapTo(window, QPoint(0, 0)), name->size()))
                               .adjusted(-8, -8, 8, 8);
        failures += writer.savePicture(window->grab(area),
                                       QStringLiteral("owncard-%1").arg(QLatin1String(state.name)))
                        ? 0
                        : 1;
    }
    // The loop ends on "offline", so the whole window is taken here, before online is chosen
    // again.
    failures += writer.save(window, QStringLiteral("window-offline")) ? 0 : 1;
    CommonFun::setConnected(false);
    window->slot_pActOnline();

    failures += writer.savePicture(
                    noticeOf([window] {
                        window->onHttpLoginFailed(QStringLiteral("loginPassportByWrongParam"));
                    }),
                    QStringLiteral("notice-expired-login"))
                    ? 0
                    : 1;
    // noticeOf takes whatever dialog is up, so the login notice has to be gone before the next one
    // is opened.
    window->slot_closeLoginNoticeDlg();
    failures += writer.savePicture(
                    noticeOf([window] {
                        window->slot_queryUserJoinApplyFinish(false, 0, QueryUserJoinApplyResult());
                    }),
                    QStringLiteral("notice-join-query-failed"))
                    ? 0
                    : 1;
    return failures;
}

// The window with its main menu open above "more".
QPixmap windowWithMainMenu(CMainWindowNew *window)
{
    QPixmap picture;
    // Looks for the menu every 50 ms instead of relying on one fixed delay. The timer is local, so
    // it ends with the function even if no menu ever appears; the picture is then null.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window, [window, &picture, &poll] {
        QWidget *menu = QApplication::activePopupWidget();
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the shot so that no later tick takes a second one.
        poll.stop();
        picture = window->grab();
        QPainter painter(&picture);
        painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
        menu->close();
    });
    poll.start(50);
    // Button 6 opens the menu. As in windowWithMenu, the shot is taken while this call waits for
    // the menu to close.
    window->slot_buttonClicked(6);
    return picture;
}

// Each tab with its stand-in's panel, the marks on the bar, the main menu
// and the activity entry.
int saveTabs(GalleryWriter &writer, CMainWindowNew *window)
{
    int failures = 0;
    const struct
    {
        int type;
        const char *name;
    } tabs[] = { { 0, "messages" }, { 1, "contacts" },  { 3, "colleague-circle" },
                 { 4, "favorites" }, { 5, "workbench" }, { 13, "meetings" } };
    // Type 6 is not among the tabs, since clicking it opens the main menu rather than a panel. The
    // name only goes into the picture's file name: type 3 gives "tab-colleague-circle".
    for (const auto &tab : tabs) {
        window->slot_buttonClicked(tab.type);
        QCoreApplication::processEvents();
        failures += writer.save(window, QStringLiteral("tab-%1").arg(QLatin1String(tab.name))) ? 0 : 1;
    }
    // Back to the messages tab, so the pictures that follow do not show the last one of the loop.
    window->slot_buttonClicked(0);

    window->findChild<QWidget *>(QStringLiteral("btnCustomerService"))->show();
    window->setAgentUnreadMessageCount(1, false);
    // One, two and three digits, to show how the marks cope with wider numbers. Each count goes to
    // the messages and to the dynamic notices at once, while the customer service mark stays at 1.
    const struct
    {
        int count;
        const char *name;
    } badges[] = { { 9, "badges-9" }, { 10, "badges-10" }, { 100, "badges-100" } };
    for (const auto &badge : badges) {
        window->slot_showMessageCount(badge.count);
        window->setDynamicNoticeCount(badge.count, QString());
        QCoreApplication::processEvents();
        failures += writer.save(window, QLatin1String(badge.name)) ? 0 : 1;
    }
    // All three counts are cleared and the customer service button hidden again, or the menu and
    // activity pictures would carry the marks of the last round.
    window->slot_showMessageCount(0);
    window->setDynamicNoticeCount(0, QString());
    window->setAgentUnreadMessageCount(0, false);
    window->findChild<QWidget *>(QStringLiteral("btnCustomerService"))->hide();

    // Built once per process: with management and the switch, nine items.
    if (LoginUserInfo *account = CommonFun::getAppContext()
                                     ? CommonFun::getAppContext()->getLoginUserInfo()
                                     : nullptr)
        account->loginFlag10 = true;
    // Like the login flag above, this must be set before the menu opens for the first time,
    // because the menu is not built again later.
    CommonFun::setMultipleVcardList({ MULTIPLEVCARD(), MULTIPLEVCARD() });
    failures += writer.savePicture(windowWithMainMenu(window), QStringLiteral("window-main-menu"))
                    ? 0
                    : 1;

    window->updateFeatureButtons();
    QCoreApplication::processEvents();
    failures += writer.save(window, QStringLiteral("window-activity")) ? 0 : 1;
    return failures;
}

// The database check's windows, with the translated texts: the waiting
// window, the sound notice, the repair question and the missing-file notice.
int saveDatabaseCheck(GalleryWriter &writer)
{
    int failures = 0;
    CWaitLoading waiting;
    waiting.setWindowTitleText(QObject::tr("checkDatabase"));
    waiting.setText(QObject::tr("waitMonmentForDatabaseCheck"));
    failures += writer.save(&waiting, QStringLiteral("dbcheck-waiting")) ? 0 : 1;
    waiting.hide();
    // The key serves twice, as the text to translate and as the end of the file name: "sqlnormal"
    // is saved as "dbcheck-sqlnormal".
    for (const char *key : { "sqlnormal", "sqlnotexist" }) {
        BaseDialogEx notice(nullptr, QObject::tr("tip"), QObject::tr(key), 180, 6, 0);
        failures += writer.save(&notice, QStringLiteral("dbcheck-%1").arg(QLatin1String(key))) ? 0 : 1;
    }
    ErrorMessage question;
    question.setButtonText(QObject::tr("sure"), QObject::tr("cancel"));
    bool saved = false;
    // showConfirmMessage waits for an answer, so the picture is taken from inside its event loop:
    // the zero timer fires there, saves the question and closes it, which lets the call return. If
    // no modal window is up, saved stays false and counts as one failure.
    QTimer::singleShot(0, [&] {
        if (QWidget *running = QApplication::activeModalWidget()) {
            saved = writer.save(running, QStringLiteral("dbcheck-sqldamage"));
            running->close();
        }
    });
    question.showConfirmMessage(QObject::tr("tip"), QObject::tr("sqldamage"));
    return failures + (saved ? 0 : 1);
}

} // namespace

// Returns the number of pictures and themes that failed, 0 when all went well. The steps build on
// each other: the empty window comes before the chat panel is added, and the tips stay off until
// the pictures without them are done.
int galleryMainWindow(GalleryWriter &writer)
{
    TovaneAssets::initialise();
    PluginManager::setPluginsDirectory(QCoreApplication::applicationDirPath()
                                       + QStringLiteral("/plugins"));
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));

    setTipsSwitch(false);
    // Has to come before the wait, since the window itself loads the themes. If eight of them are
    // not there within waitFor's default minute, the function gives up before any picture is
    // saved.
    CMainWindowNew *window = CMainWindowNew::instance();
    // The window's own loader publishes the theme lists.
    if (!waitFor([] { return CommonFun::getSkinList().size() == 8; })) {
        std::fprintf(stderr, "gallery: the theme lists did not load\n");
        return 1;
    }
    window->findChild<QLabel *>(QStringLiteral("lblName"))->setText(QStringLiteral("张伟"));
    window->findChild<VcardHeadLabel *>(QStringLiteral("lblPhoto"))
        ->setHeadImage(QStringLiteral("Resources/SystemAvatar/kelion001.png"));
    window->applySavedSkin();
    window->setRememberedSize();
    window->show();
    // Overrides the saved skin applied above, so the picture does not depend on what was stored
    // earlier.
    useTheme(themeNamed(QStringLiteral("ThemeGreen")));
    int failures = writer.save(window, QStringLiteral("window-empty")) ? 0 : 1;

    IPlugin *chat = PluginManager::instance()->getPlugin(QString::fromLatin1(PLUGIN_ID_TALKPANEL));
    // Without the plug-in the pictures are still taken, with the message page left empty.
    if (chat) {
        // Created without a parent; adding it to the window's layout makes the window its owner.
        QWidget *panel = chat->createWidget(nullptr);
        window->findChild<QVBoxLayout *>(QStringLiteral("verticalLayout_message"))->addWidget(panel);
    }
    for (const char *name : { "ThemeGreen", "ThemeBlue", "MediterraneanSea", "LittleCat" }) {
        const SysUIData theme = themeNamed(QString::fromLatin1(name));
        // Skipped rather than applied, as useTheme would otherwise publish an empty theme to the
        // whole window. The missing picture counts as a failure.
        if (theme.themeName.isEmpty()) {
            std::fprintf(stderr, "gallery: no theme %s\n", name);
            ++failures;
            continue;
        }
        useTheme(theme);
        failures += writer.save(window, QStringLiteral("window-%1").arg(QLatin1String(name))) ? 0 : 1;
    }

    // The loop leaves "LittleCat" set, so the green theme is put back for the pictures that
    // follow.
    useTheme(themeNamed(QStringLiteral("ThemeGreen")));
    failures += writer.savePicture(windowWithMenu(window), QStringLiteral("window-presence-menu"))
                    ? 0
                    : 1;

    failures += saveOwnCard(writer, window);

    setTipsSwitch(true);
    window->applySavedSkin();
    // One pixel wider and back makes the window handle a resize with the new switch set, yet ends
    // at the old size: 1000 wide becomes 1001, then 1000. Resizing straight to the present size
    // would do nothing in Qt.
    window->resize(window->size() + QSize(1, 0));
    window->resize(window->size() - QSize(1, 0));
    failures += writer.save(window, QStringLiteral("window-tips")) ? 0 : 1;
    failures += saveTabs(writer, window);
    window->hide();

    failures += saveButtons(writer, themeNamed(QStringLiteral("ThemeGreen")));
    failures += saveDatabaseCheck(writer);
    PluginManager::instance()->unloadAll();
    return failures;
}
