// The reminder window's pages (birthday, hire anniversary with its button, an
// event picture with three markers), the blessings window on the dev
// service's page, the request tree with a hovered delete area, and the city
// lists: chosen cities hovered, selected and alone, and search results with a
// current row.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "fakeservice.h"
#include "gallery.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcefview.h"
#include "reminders/remidepage.h"
#include "sendblessings.h"
#include "settings/usersettingdata.h"
#include "testpaths.h"
#include "views/citydelegate.h"
#include "views/citylistview.h"
#include "views/requesttree.h"
#include "views/searchcitylistview.h"
#include "webproxyini.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHoverEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWebEnginePage>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Polls the condition, running the event loop for up to 50 ms and then sleeping 20 ms between
// tries, because what is waited for advances through events on this thread. The condition is
// tested before the clock, so it runs at least once even with a timeout of 0. False means it still
// did not hold after timeoutMs.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    // One more pass handles what was queued while the condition was last tested, before the caller
    // goes on.
    QApplication::processEvents();
    return true;
}

// Always gives 1, so a caller can write "return failed(...)" and have the value added to the count
// in galleryReminders.
int failed(const char *what)
{
    std::fprintf(stderr, "gallery reminders: %s\n", what);
    return 1;
}

// Fills what the reminder types share. The url and objectId keep their defaults, and reminderPages
// sets them on the hire and event reminders that need them.
ReminderData reminder(const QString &type, const QString &id)
{
    ReminderData data;
    data.type = type;
    data.id = id;
    data.userName = QStringLiteral("李娜");
    data.content = QStringLiteral("入职五周年快乐\n感谢你五年来的陪伴与付出，愿你在新的一年里继续与我们同行，"
                                  "收获更多成长与喜悦。");
    return data;
}

// A company event's poster: sky, hills and a sun, no words.
QImage eventPoster()
{
    QImage poster(880, 610, QImage::Format_RGB32);
    QPainter painter(&poster);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient's end point must follow the poster's height, 610, for the second colour to land
    // on the bottom edge.
    QLinearGradient sky(0, 0, 0, 610);
    sky.setColorAt(0, QColor(0x8e, 0xc5, 0xfc));
    sky.setColorAt(1, QColor(0xe0, 0xc3, 0xfc));
    painter.fillRect(poster.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xd2, 0x6f));
    painter.drawEllipse(QPoint(660, 160), 70, 70);
    painter.setBrush(QColor(0x4c, 0xa9, 0x6b));
    // The hills are ellipses larger than what shows of them, cut off by the image's edge. This one
    // spans y 380 to 880, so only its upper 230 rows are on the poster. The next is drawn later
    // and covers it where they overlap.
    painter.drawEllipse(QRect(-200, 380, 800, 500));
    painter.setBrush(QColor(0x3b, 0x8d, 0x58));
    painter.drawEllipse(QRect(300, 420, 900, 500));
    return poster;
}

// Points the shared settings at a folder under the caller's temporary directory, then takes the
// one RemidePage instance through three sets of reminders. The settings must be filled before the
// event reminder is shown, since its poster is named only by file name. Returns 1 if the poster
// cannot be written, otherwise 0; failed pictures are counted by the writer.
int reminderPages(GalleryWriter &writer, const QTemporaryDir &home)
{
    UserSettingData *settings = UserSettingData::instance();
    settings->strUserDir = home.filePath(QStringLiteral("user"));
    settings->strNewConfigIni = settings->strUserDir + QStringLiteral("/newConfig.ini");
    // Creates the user folder and picRec in one go. QImage::save does not create folders, so the
    // poster could not be written without this.
    QDir().mkpath(settings->strUserDir + QStringLiteral("/picRec"));
    if (!eventPoster().save(settings->strUserDir + QStringLiteral("/picRec/gallery-event.png")))
        return failed("the event poster was not written");

    RemidePage *page = RemidePage::instance();
    page->showReminders({ reminder(QStringLiteral("birthday"), QStringLiteral("b1")) });
    writer.save(page, QStringLiteral("reminder-birthday"));

    ReminderData hire = reminder(QStringLiteral("hire"), QStringLiteral("h1"));
    hire.url = QStringLiteral("https://imcenter.prd.tovane.test/reminder/anniversary");
    page->showReminders({ hire });
    writer.save(page, QStringLiteral("reminder-hire"));

    ReminderData event = reminder(QStringLiteral("event"), QStringLiteral("e1"));
    // The same file name as the poster saved under picRec above; the two must be changed together.
    event.objectId = QStringLiteral("gallery-event.png");
    event.url = QStringLiteral("https://imcenter.prd.tovane.test/res/wish/index.html");
    // The event comes last of three, so two clicks on the next button lead from the first page to
    // it: birthday, hire, event.
    page->showReminders({ reminder(QStringLiteral("birthday"), QStringLiteral("b2")),
                          reminder(QStringLiteral("hire"), QStringLiteral("h2")), event });
    for (int step = 0; step < 2; ++step)
        page->findChild<QPushButton *>(QStringLiteral("nextPageBtn"))->click();
    writer.save(page, QStringLiteral("reminder-event"));
    page->close();
    // The folder disappears with the caller's QTemporaryDir, so the shared settings must not go on
    // naming it.
    settings->strUserDir.clear();
    settings->strNewConfigIni.clear();
    return 0;
}

// The dev service's blessings page, served from the demo's replies file.
QByteArray wishPage()
{
    // A file that does not open gives an empty array, which blessingsWindow reports as a missing
    // page.
    QFile file(TestPaths::inBuildTree(TOVANE_SOURCE_DIR "/tests/fakeservice/sample-replies.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Broken JSON or a missing "routes" key passes through these calls as an empty object or
    // array, so the loop runs zero times and the result is empty instead of an error here.
    const QJsonArray routes = QJsonDocument::fromJson(file.readAll()).object().value("routes").toArray();
    for (const QJsonValue &route : routes) {
        // The first route with this path wins; a second one with the same path would be ignored.
        if (route.toObject().value("path").toString() == QLatin1String("/res/wish/index.html"))
            return route.toObject().value("body").toString().toUtf8();
    }
    return QByteArray();
}

// Declared ahead because blessingsWindow, which switches the environment around it, stands first.
int blessingsWindowOnPage(GalleryWriter &writer, const QByteArray &page);

// Keeps the environment switch in one place: blessingsWindowOnPage has several early returns, and
// each of them comes back through here, so the earlier type is restored whatever the outcome.
int blessingsWindow(GalleryWriter &writer)
{
    const QByteArray page = wishPage();
    if (page.isEmpty())
        return failed("the replies file has no blessings page");
    // The PRE environment: its pages are plain http, no certificate to trust.
    AppContext *context = CommonFun::getAppContext();
    const int environment = context->getEnvironmentType();
    // Must come before the call, since blessingsWindowOnPage asks for the page's URL and loads it
    // while this type is in force.
    context->setEnvironmentType(2);
    const int result = blessingsWindowOnPage(writer, page);
    context->setEnvironmentType(environment);
    return result;
}

// Serves the page from a local service, loads it in a real blessings window and saves the window
// once the page is seen painted. The order matters: the service's port is known only after start,
// and the proxy and the reply must be in place before the window loads anything. The service is
// declared before the window's owner, so the window is destroyed first and never outlives the
// service it loads from.
int blessingsWindowOnPage(GalleryWriter &writer, const QByteArray &page)
{
    FakeService service;
    if (!service.start())
        return failed("the service stand-in did not start");
    service.trustCaCertificate();
    if (!WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), service.port()))
        return failed("the browser's proxy was not written");
    // Host and path come from the program's own URL, so the reply is registered under the address
    // the window will ask for, even if that address changes.
    const QUrl wish(getUrlResWishIndex());
    service.setReply(wish.host(), wish.path(),
                     FakeReply().setBody(page).addHeader("Content-Type", "text/html; charset=utf-8"));

    auto *window = new SendBlessings;
    std::unique_ptr<SendBlessings> owner(window);
    // The unique_ptr deletes the window on each return. With delete on close left on, closing the
    // window would delete it a second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->move(20, 20);
    window->show();
    window->loadBlessingPage();
    QCefView *view = window->findChild<QCefView *>(QStringLiteral("webEngineView"));
    bool loaded = false;
    // Waits in two stages, first for the page's title and then for its colour, because a page can
    // have its title before anything is drawn. A null view makes each try false, so the wait ends
    // by the timeout of 30 seconds.
    const bool painted = waitFor([&] {
        // Looked up afresh on each try, since the handler and its browser may appear only after
        // the window has been shown.
        auto *handler = view ? view->findChild<QCefViewBrowserHandler *>() : nullptr;
        if (!handler || !handler->MainBrowser())
            return false;
        if (!loaded) {
            loaded = handler->MainBrowser()->title() == QStringLiteral("送祝福");
            // Still false although the title may have just matched: the colour is looked at on the
            // next try, after at least one more round of events.
            return false;
        }
        const QImage picture = view->grab().toImage();
        // The picture is measured in device pixels. Half its width is already in that unit, but
        // the 8 rows from the top are not: at a ratio of 2 the pixel is taken from row 16.
        const QColor seen = picture.pixelColor(picture.width() / 2, 8 * picture.devicePixelRatio());
        // A strong red with little green counts as the page's own colour. A blank white view has
        // red 255 but also green 255, so it does not pass.
        return seen.red() > 200 && seen.green() < 140;
    });
    if (!painted) {
        // Tells the two stages apart after a timeout: an empty or wrong title means the page did
        // not load, the right title with another colour means it was not painted. View, handler
        // and browser can each be null here, so each is checked.
        auto *handler = view ? view->findChild<QCefViewBrowserHandler *>() : nullptr;
        const QImage picture = view ? view->grab().toImage() : QImage();
        std::fprintf(stderr, "gallery reminders: title \"%s\", colour %s\n",
                     handler && handler->MainBrowser()
                         ? qPrintable(handler->MainBrowser()->title())
                         : "",
                     qPrintable(picture.isNull() ? QString()
                                                 : picture.pixelColor(picture.width() / 2, 8).name()));
        // Saved under its own name, so the failed state can be looked at without replacing the
        // good picture.
        writer.save(window, QStringLiteral("failed-blessings"));
        return failed("the blessings page did not paint");
    }
    writer.save(window, QStringLiteral("blessings"));
    return 0;
}

// The owner's part of the request tree: rows with a delete mark at the right,
// drawn stronger while the mouse is over it.
class RequestRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width follows the text, but the height is fixed at 28 scaled pixels, which leaves
        // room around the 16 pixel mark.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), CommonFun::scaleByDpi(28));
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // At scale 1, in a row whose right edge is 299, the area runs from x 273 to 288, which
        // leaves a margin of about 10 pixels at the right. It is centred on the row's height.
        const QRect area(option.rect.right() - CommonFun::scaleByDpi(26),
                         option.rect.center().y() - CommonFun::scaleByDpi(8),
                         CommonFun::scaleByDpi(16), CommonFun::scaleByDpi(16));
        // The cast holds only while the tree shows a QStandardItemModel directly; with a proxy
        // model in between, index.model() would be another type.
        auto *model = static_cast<const QStandardItemModel *>(index.model());
        // Painting is what tells the model where the mark lies, and views() reads the area back to
        // aim the mouse. Storing an equal value again signals no change in QStandardItem, so this
        // does not set off endless repaints.
        if (QStandardItem *item = model->itemFromIndex(index))
            item->setData(area, ReQuestTree::DeleteAreaRole);
        // Comes after the area is stored, so an inactive row has an area too but shows no mark.
        if (index.data(ReQuestTree::InactiveRole).toBool())
            return;
        const bool hovered = index.data(ReQuestTree::DeleteHoverRole).toBool();
        // The view goes on using this painter for other rows, so pen, brush and antialiasing are
        // put back at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(hovered ? QColor(0xe5, 0x4d, 0x42) : QColor(0xd0, 0xd0, 0xd0));
        painter->drawEllipse(area);
        painter->setPen(QPen(Qt::white, CommonFun::scaleByDpi(2)));
        // Insets the cross by a quarter on each side: a 16 pixel area leaves 4 pixels all round
        // and a cross of 8.
        const QRect cross = area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4,
                                          -area.height() / 4);
        painter->drawLine(cross.topLeft(), cross.bottomRight());
        painter->drawLine(cross.topRight(), cross.bottomLeft());
        painter->restore();
    }
};

// Moves the mouse without a button, as both a hover and a mouse event, so a view that follows
// either one reacts. The point is in viewport coordinates. sendEvent delivers at once, so the
// handlers have run when this returns.
void sendMove(QAbstractItemView *view, const QPoint &at)
{
    QHoverEvent hover(QEvent::HoverMove, at, at);
    QApplication::sendEvent(view->viewport(), &hover);
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}

// The parent owns the model and the model owns its items, so callers pass the view that will show
// it and delete nothing.
QStandardItemModel *cityModel(QObject *parent, const QStringList &names)
{
    auto *model = new QStandardItemModel(parent);
    // The picker's rows: tall enough for the remove icon.
    for (const QString &name : names) {
        auto *item = new QStandardItem(name);
        item->setSizeHint(QSize(0, CommonFun::scaleByDpi(26)));
        model->appendRow(item);
    }
    return model;
}

void views(GalleryWriter &writer)
{
    QWidget tree;
    tree.setStyleSheet(QStringLiteral("background:#ffffff;"));
    // Declared after its parent widget, so it is destroyed first and takes itself off the parent's
    // child list. The other way round, the parent would try to delete an object on the stack.
    ReQuestTree requests(&tree);
    auto *requestModel = new QStandardItemModel(&requests);
    for (const char *name : { "李娜 申请加入 产品部", "王强 申请加入 产品部", "赵磊 的申请已过期" })
        requestModel->appendRow(new QStandardItem(QString::fromUtf8(name)));
    requestModel->item(2)->setData(true, ReQuestTree::InactiveRole);
    RequestRowDelegate delegate;
    requests.setItemDelegate(&delegate);
    requests.setModel(requestModel);
    requests.setHeaderHidden(true);
    requests.setRootIsDecorated(false);
    requests.setGeometry(0, 0, CommonFun::scaleByDpi(300), CommonFun::scaleByDpi(120));
    tree.resize(requests.size());
    tree.show();
    requests.viewport()->grab(); // painted once: the delete areas are known
    sendMove(&requests, requestModel->index(0, 0).data(ReQuestTree::DeleteAreaRole).toRect().center());
    writer.save(&tree, QStringLiteral("request-tree"));

    const QStringList names { QStringLiteral("北京"), QStringLiteral("上海"),
                              QStringLiteral("乌鲁木齐市天山区（一个很长的城市名称）") };
    // Views do not own their delegate. It is shared by the next two lists and is declared before
    // them, so it outlives both.
    CityDelegate cityDelegate;
    CityListView chosen;
    chosen.setItemDelegate(&cityDelegate);
    chosen.setModel(cityModel(&chosen, names));
    chosen.resize(CommonFun::scaleByDpi(220), CommonFun::scaleByDpi(90));
    chosen.show();
    // Forces a paint before the icon's rectangle is read from the model below, in the same order
    // as for the request tree.
    chosen.viewport()->grab();
    // Row 0 is current while the mouse goes to row 1, so one picture shows both states, with the
    // overlong name in row 2 beside them.
    chosen.setCurrentIndex(chosen.model()->index(0, 0));
    const QModelIndex second = chosen.model()->index(1, 0);
    sendMove(&chosen, second.data(CityDelegate::IconRectRole).toRect().center());
    writer.save(&chosen, QStringLiteral("city-list"));

    CityListView single;
    single.setItemDelegate(&cityDelegate);
    single.setModel(cityModel(&single, { QStringLiteral("深圳") }));
    single.resize(CommonFun::scaleByDpi(220), CommonFun::scaleByDpi(40));
    single.show();
    single.setCurrentIndex(single.model()->index(0, 0));
    writer.save(&single, QStringLiteral("city-list-single"));

    SearchCityListView search;
    search.setModel(cityModel(&search, { QStringLiteral("广州"), QStringLiteral("广元"),
                                         QStringLiteral("广安"), QStringLiteral("广汉") }));
    search.resize(CommonFun::scaleByDpi(160), CommonFun::scaleByDpi(140));
    search.show();
    // Lets the pending show and layout events run, since the hover point below comes from the
    // row's place on screen and not from a stored rectangle.
    QApplication::processEvents();
    sendMove(&search, search.visualRect(search.model()->index(1, 0)).center());
    writer.save(&search, QStringLiteral("city-search"));
}

} // namespace

// The three parts run regardless of each other's result. The local count holds only failed
// preparations, and the writer's count of failed pictures is added once at the end.
int galleryReminders(GalleryWriter &writer)
{
    // Must outlive reminderPages, which keeps its user folder in it; the folder is removed when
    // this function returns.
    QTemporaryDir home;
    int failures = reminderPages(writer, home);
    views(writer);
    failures += blessingsWindow(writer);
    return failures + writer.failures();
}
