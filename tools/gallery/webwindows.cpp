// The frameless page windows, the mail chrome and the video player window, on
// the web rig's fixture pages and a clip made by ffmpeg, so the pictures show
// what a user sees: the browser window with a page, maximised and while its
// edge is dragged; the mail popup; the chrome on its loading, page and
// failure pages with its three bar looks; the player with its cover, playing
// and paused.
#include "browser/cembedbrowser.h"
#include "core/commonfun.h"
#include "core/myrubberband.h"
#include "gallery.h"
#include "mail/kemailembedbrowser.h"
#include "mail/kemailinnerbrowner.h"
#include "media/cmediaplayer.h"
#include "qcefview/qcefview.h"
#include "video/cvideowindow.h"
#include "webfixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The engine's first page of a run, under the sanitizers on a loaded machine
// (two whole suites side by side), took more than 30 s to paint.
constexpr int kWaitMs = 120000;

// Runs the event loop until the condition holds; false when it did not in time.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    QApplication::processEvents();
    return true;
}

// Lets layouts that changed with a text take their new geometry.
void settle()
{
    waitUntil([] { return false; }, 200);
}

QCefView *viewOf(QWidget *window)
{
    return window->findChild<QCefView *>(QStringLiteral("webEngineView"));
}

// True once the view shows the colour at a point of its page.
bool pagePainted(QWidget *window, const QPoint &at, const QColor &colour)
{
    QCefView *view = viewOf(window);
    if (!view || !view->isVisible())
        return false;
    const QImage picture = view->grab().toImage();
    const QPoint scaled = at * picture.devicePixelRatio();
    if (!picture.valid(scaled))
        return false;
    const QColor seen = picture.pixelColor(scaled);
    return qAbs(seen.red() - colour.red()) <= 12 && qAbs(seen.green() - colour.green()) <= 12
        && qAbs(seen.blue() - colour.blue()) <= 12;
}

QString fixturePage(const QTemporaryDir &folder, const QString &name)
{
    return QUrl::fromLocalFile(WebFixtures::writeTo(folder.path(), name)).toString();
}

// The window with what the player drew into it (a window of the player's own
// inside it, which the widget's own picture leaves out), as the gallery's
// private display shows it.
QPixmap screenOf(QWidget *window)
{
    return window->screen()->grabWindow(window->winId());
}

// The window and the rubber band over it, each as it paints itself, on a
// plain desktop: the band may reach past the screen's edge.
QPixmap windowWithBand(QWidget *window, QWidget *band)
{
    const QRect frame = window->frameGeometry();
    const QRect area = frame.united(band->geometry()).adjusted(-20, -20, 20, 20);
    QPixmap picture(area.size());
    picture.fill(QColor(0x5b, 0x6b, 0x7d));
    QPainter painter(&picture);
    painter.drawPixmap(frame.topLeft() - area.topLeft(), window->grab());
    painter.drawPixmap(band->geometry().topLeft() - area.topLeft(), band->grab());
    return picture;
}

// The finished load's face on the refresh button of a page window or chrome.
bool loadFinished(QWidget *window)
{
    QWidget *refresh = window->findChild<QWidget *>(QStringLiteral("refreshbutton"));
    return refresh && refresh->toolTip() == QObject::tr("refresh");
}

bool runFfmpeg(const QStringList &arguments)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QProcess process;
    process.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

int failed(const char *what)
{
    std::fprintf(stderr, "gallery webwindows: %s\n", what);
    return 1;
}

int failedShowing(GalleryWriter &writer, QWidget *window, const char *what)
{
    writer.save(window, QStringLiteral("failed-") + window->objectName());
    return failed(what);
}

int browserWindow(GalleryWriter &writer, const QTemporaryDir &folder)
{
    auto *window = new CEmbedBrowser;
    std::unique_ptr<CEmbedBrowser> owner(window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->openUrl(QString(), QString(), fixturePage(folder, QStringLiteral("article.html")));
    window->move(20, 20);
    window->show();
    // The page's blue header.
    if (!waitUntil([window] {
            return loadFinished(window) && pagePainted(window, QPoint(30, 30), QColor(0x2f, 0x6f, 0xdb));
        }))
        return failed("the browser window's page did not paint");
    writer.save(window, QStringLiteral("browser-page"));

    // An edge drag: the band shows the new frame, the window keeps its own.
    const QPoint corner(window->width() - 2, window->height() - 2);
    const QPoint dragged = corner + QPoint(120, 60);
    QMouseEvent hover(QEvent::MouseMove, corner, window->mapToGlobal(corner), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &hover);
    QMouseEvent press(QEvent::MouseButtonPress, corner, window->mapToGlobal(corner), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent drag(QEvent::MouseMove, dragged, window->mapToGlobal(dragged), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &drag);
    MyRubberBand *band = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<MyRubberBand *>(widget); candidate && candidate->isVisible())
            band = candidate;
    }
    if (!band)
        return failed("no rubber band while the edge was dragged");
    writer.savePicture(windowWithBand(window, band), QStringLiteral("browser-resizing"));
    QMouseEvent release(QEvent::MouseButtonRelease, dragged, window->mapToGlobal(dragged), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);

    window->slot_max();
    // The header reaches the page's right edge again.
    if (!waitUntil([window] {
            const int right = viewOf(window)->width() - 20;
            return viewOf(window)->width() > 900 && pagePainted(window, QPoint(right, 30), QColor(0x4b, 0x8c, 0xf0));
        }))
        return failed("the maximised browser window did not paint");
    writer.save(window, QStringLiteral("browser-maximised"), GalleryWriter::SizedBy::Screen);
    return 0;
}

int mailPopup(GalleryWriter &writer, const QTemporaryDir &folder)
{
    auto *popup = new KeMailEmbedBrowser;
    std::unique_ptr<KeMailEmbedBrowser> owner(popup);
    popup->setAttribute(Qt::WA_DeleteOnClose, false);
    popup->move(20, 20);
    popup->showUrl(fixturePage(folder, QStringLiteral("mailbox.html")));
    // The inbox's blue "write" button.
    if (!waitUntil([popup] {
            return loadFinished(popup) && pagePainted(popup, QPoint(24, 20), QColor(0x2f, 0x6f, 0xdb));
        }))
        return failedShowing(writer, popup, "the mail popup's page did not paint");
    writer.save(popup, QStringLiteral("mailpopup"));
    return 0;
}

int mailChrome(GalleryWriter &writer, const QTemporaryDir &folder)
{
    const QString longTitle = QStringLiteral("季度经营分析会议纪要及各事业部下季度重点工作安排（请于本周五前反馈意见）");

    // Loading, plain bar, elided title.
    KeMailInnerBrowner loading;
    loading.resize(CommonFun::scaleSizeByDpi(QSize(640, 420)));
    CommonFun::scaleWidgetByDpi(&loading);
    loading.show();
    QMetaObject::invokeMethod(&loading, "slot_titleChanged", Q_ARG(QString, longTitle));
    settle();
    writer.save(&loading, QStringLiteral("chrome-loading-plain"));

    // The page, transparent bar.
    KeMailInnerBrowner page;
    page.resize(CommonFun::scaleSizeByDpi(QSize(640, 420)));
    CommonFun::scaleWidgetByDpi(&page);
    page.setButtonBarTransparent();
    page.show();
    page.loadUrl(QUrl(fixturePage(folder, QStringLiteral("mailbox.html"))));
    if (!waitUntil([&page] {
            return loadFinished(&page) && pagePainted(&page, QPoint(24, 20), QColor(0x2f, 0x6f, 0xdb));
        }))
        return failedShowing(writer, &page, "the chrome's page did not paint");
    QMetaObject::invokeMethod(&page, "slot_titleChanged", Q_ARG(QString, longTitle));
    settle();
    writer.save(&page, QStringLiteral("chrome-page-transparent"));

    // The failure page, tinted bar.
    KeMailInnerBrowner failedPage;
    failedPage.resize(CommonFun::scaleSizeByDpi(QSize(640, 420)));
    CommonFun::scaleWidgetByDpi(&failedPage);
    failedPage.setButtonBarTinted();
    failedPage.show();
    QMetaObject::invokeMethod(&failedPage, "slot_titleChanged", Q_ARG(QString, QStringLiteral("在线文档")));
    QMetaObject::invokeMethod(&failedPage, "slot_loadTimeOut");
    settle();
    writer.save(&failedPage, QStringLiteral("chrome-failed-tinted"));
    return 0;
}

int videoWindow(GalleryWriter &writer, const QTemporaryDir &folder)
{
    const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
    const QString cover = folder.filePath(QStringLiteral("clip.jpg"));
    if (!runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc=size=640x360:rate=25:duration=4"), QStringLiteral("-c:v"),
                    QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip})
        || !runFfmpeg({QStringLiteral("-i"), clip, QStringLiteral("-frames:v"), QStringLiteral("1"), cover}))
        return failed("ffmpeg could not make the clip");

    CVideoWindow window;
    // The title the main window gives it.
    window.setWindowTitle(QCoreApplication::translate("FavoriteDynamicDialog", "video"));
    window.move(20, 20);
    window.show();
    window.setVideo(QStringLiteral("gallery-video"), clip, 0, true);
    writer.save(&window, QStringLiteral("video-cover"), GalleryWriter::SizedBy::Video);

    QString position;
    QObject::connect(CMediaPlayer::instance(), &CMediaPlayer::signal_currentPlayTime, &window,
                     [&position](QObject *, const QString &text) { position = text; });
    if (!window.play())
        return failed("the player did not start");
    window.startTimeUpdates();
    if (!waitUntil([&position] { return position.startsWith(QLatin1String("00:01")); }))
        return failed("the player reported no position");
    writer.savePicture(screenOf(&window), QStringLiteral("video-playing"),
                       GalleryWriter::SizedBy::Video);

    window.findChild<QPushButton *>(QStringLiteral("pausePlayBtn"))->click();
    waitUntil([] { return false; }, 400);
    writer.savePicture(screenOf(&window), QStringLiteral("video-paused"),
                       GalleryWriter::SizedBy::Video);
    window.stop();
    return 0;
}

} // namespace

int galleryWebWindows(GalleryWriter &writer, const QString &part)
{
    if (!part.isEmpty() && part != QLatin1String("browser") && part != QLatin1String("mail")
        && part != QLatin1String("video"))
        return failed("unknown part");
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    int failures = 0;
    if (part.isEmpty() || part == QLatin1String("browser"))
        failures += browserWindow(writer, folder);
    if (part.isEmpty() || part == QLatin1String("mail")) {
        failures += mailPopup(writer, folder);
        failures += mailChrome(writer, folder);
    }
    if (part.isEmpty() || part == QLatin1String("video"))
        failures += videoWindow(writer, folder);
    return failures + writer.failures();
}
