// Part of the prompts area: the reminders of messages kept for later (one
// message, a count), of a booked live broadcast and meeting, the system
// notice and the mobile-app download window, in Chinese.
#include "core/displayclock.h"
#include "corner/latermsgbox.h"
#include "corner/liveappointtip.h"
#include "gallery.h"
#include "notices/cmobiledownurl.h"
#include "notices/sysmessage.h"
#include "records/messages/messagedata.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace {

// A window shown for the first time paints its icon-font glyphs a turn later.
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int galleryPromptsCorner(GalleryWriter &writer)
{
    const QDateTime now = QDateTime::currentDateTime();
    DisplayClock::setFixedNow(now);

    LaterMsgBox *later = LaterMsgBox::instance();
    later->addMessage(QStringLiteral("later-1"), QStringLiteral("请在周五前把季度报告的初稿发给我，谢谢！"),
                      now.addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    settle();
    writer.save(later, QStringLiteral("later-one"));
    later->addMessageCount(2);
    writer.save(later, QStringLiteral("later-count"));
    later->slot_close();

    LiveAppointTip *live = LiveAppointTip::instance();
    live->setAppoint(QStringLiteral("live-1"), QStringLiteral("新产品发布会"), 2, 0, 0);
    settle();
    writer.save(live, QStringLiteral("booking-live"));
    delete live;
    LiveAppointTip *meeting = LiveAppointTip::instance();
    meeting->setAppoint(QStringLiteral("meeting-1"), QStringLiteral("季度经营分析会"), 1, 2, 1);
    settle();
    writer.save(meeting, QStringLiteral("booking-meeting"));
    delete meeting;

    SysMessage notice;
    MessageData message;
    message.body = QStringLiteral("系统将于今晚22:00至23:00进行升级维护，期间消息收发可能延迟，"
                                  "请提前保存好工作内容。");
    notice.slot_showMessage(message);
    writer.save(&notice, QStringLiteral("system-notice"));

    CMobileDownUrl *download = CMobileDownUrl::instance();
    download->show();
    settle();
    writer.save(download, QStringLiteral("mobile-download"));
    delete download;

    DisplayClock::useSystemTime();
    return 0;
}
