// The campaign: the festival button with the demo's picture, and the campaign
// page on the demo's page (with the program's two answers on it) and failed.
#include "gallery.h"

#include "manager/cfacedetectmgr.h"
#include "programmersday.h"
#include "programmersdaywebpage.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcommcefview.h"
#include "scan/programmerface.h"
#include "testpaths.h"
#include "webpagewait.h"

#include <QImage>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>
#include <QUrl>

#include <cstdio>

namespace {

// Both the page's index.html and the button's festival.png are read from this one folder.
// TOVANE_SOURCE_DIR is a string literal, joined to the rest of the path when the program is
// compiled.
QString campaignFolder()
{
    return TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/fakeservice/programmersday");
}

// Prints the reason and gives back 1, so a caller can end with it directly and the result counts
// as one failure.
int campaignFailed(const char *what)
{
    std::fprintf(stderr, "gallery campaign: %s\n", what);
    return 1;
}

// Null while the view has no browser handler yet, so callers must check before running a script.
QCefViewPage *campaignBrowser(QCommCefView *view)
{
    auto *handler = view->findChild<QCefViewBrowserHandler *>();
    return handler ? handler->MainBrowser() : nullptr;
}

// Counts the answer lines in the page itself. It gives -1 when there is no browser or the script
// fails, which differs from a page with 0 lines; both simply keep the caller's poll for 2 going.
int campaignAnswers(QCommCefView *view)
{
    QVariant value;
    QCefViewPage *browser = campaignBrowser(view);
    if (!browser
        || !WebPageWait::runScript(browser,
                                   QStringLiteral("document.getElementById('answers')"
                                                  ".children.length"),
                                   &value, 2000))
        return -1;
    return value.toInt();
}

int campaignPages(GalleryWriter &writer)
{
    auto *page = new ProgrammersDayWebPage(false, nullptr);
    page->move(40, 40);
    page->setTitle(QStringLiteral("1024 程序员节"));
    page->show();
    auto *view = page->findChild<QCommCefView *>(QStringLiteral("webEngineView"));
    // The spy exists before loadUrl, so even a load that ends at once is counted.
    QSignalSpy finished(view, &QCommCefView::loadFinished);
    page->loadUrl(QUrl::fromLocalFile(campaignFolder() + "/index.html").toString());
    if (!WebPageWait::until([&] { return !finished.isEmpty(); }, 30000))
        return campaignFailed("the demo's campaign page did not load");
    // The camera opened and a check that matched, as the program answers them.
    page->slot_callJsMethod(true);
    page->slot_callJsMethod(true, QStringLiteral("5f0c1d2e3a4b"));
    const bool answered = WebPageWait::until([&] { return campaignAnswers(view) == 2; }, 30000);
    // Lines in the document are not yet pixels on the screen, so a pixel near the corner is polled
    // too. It passes with red above 240, green above 230 and blue from 201 to 224; plain white
    // (255, 255, 255) fails on blue, so a blank page is not taken for a painted one. Without both
    // answers the second wait is skipped.
    const bool painted = answered && WebPageWait::until([&] {
        const QImage picture = view->grab().toImage();
        const QColor seen = picture.pixelColor(4, 4);
        return seen.red() > 240 && seen.green() > 230 && seen.blue() > 200 && seen.blue() < 225;
    }, 30000);
    // The answers' lines come with the page's next frames.
    WebPageWait::idle(1000);
    if (!painted)
        return campaignFailed("the demo's campaign page did not paint its answers");
    writer.save(page, QStringLiteral("campaign-page-loaded"));

    // Nothing answers there.
    page->loadUrl(QStringLiteral("http://127.0.0.1:1/programmersDay/index.html"));
    // Page 1 of the stack is the error page; the poll waits for the failed load to switch to it.
    auto *stack = page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    if (!WebPageWait::until([&] { return stack->currentIndex() == 1; }, 30000))
        return campaignFailed("the missing page did not show the error page");
    writer.save(page, QStringLiteral("campaign-page-failed"));
    page->slot_close();
    WebPageWait::idle(50);
    return 0;
}

} // namespace

int galleryCampaign(GalleryWriter &writer)
{
    ProgrammersDay button(QStringLiteral("1024 程序员节"),
                          QStringLiteral("https://imcenter.prd.tovane.test/activity/"
                                         "programmersDay/index.html"),
                          campaignFolder() + QStringLiteral("/festival.png"), nullptr);
    button.move(40, 40);
    writer.save(&button, QStringLiteral("festival-button"));
    button.hide();

    // This adds 0 or 1 to the writer's own count, so a page that failed to load shows in the
    // result even if each picture was saved.
    const int failures = campaignPages(writer);
    delete ProgrammerFace::instance();
    // The face thread ends before the program does.
    if (QThread *thread = CFaceDetectMgr::instance()->workerThread()) {
        // quit() only asks the thread's event loop to end; wait() then blocks until the thread has
        // really finished.
        thread->quit();
        thread->wait();
    }
    return failures + writer.failures();
}
