// The mail, calendar and document container on the web rig's fixture pages
// (the documents and calendar pages are the demo's): the mail and document
// kinds, the compact calendar narrow and expanded, the failure page, and the
// two notices its booking requests can show.
#include "container/ctovanemailcontainer.h"
#include "errormessage.h"
#include "gallery.h"
#include "mail/kemailinnerbrowner.h"
#include "qcefview/qcefview.h"
#include "webfixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kContainerWaitMs = 30000;

bool containerWaitUntil(const std::function<bool()> &condition, int timeoutMs = kContainerWaitMs)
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

void containerSettle()
{
    containerWaitUntil([] { return false; }, 300);
}

// True once the page shows its blue header at the point.
bool containerPagePainted(QWidget *container, const QPoint &at)
{
    auto *view = container->findChild<QCefView *>(QStringLiteral("webEngineView"));
    if (!view || !view->isVisible())
        return false;
    const QImage picture = view->grab().toImage();
    const QPoint scaled = at * picture.devicePixelRatio();
    if (!picture.valid(scaled))
        return false;
    const QColor seen = picture.pixelColor(scaled);
    return qAbs(seen.red() - 0x2f) <= 12 && qAbs(seen.green() - 0x6f) <= 12 && qAbs(seen.blue() - 0xdb) <= 12;
}

int containerFailed(const char *what)
{
    std::fprintf(stderr, "gallery mailcontainer: %s\n", what);
    return 1;
}

// A container of the kind on a fixture page, shown at the screen's corner.
std::unique_ptr<CTovaneMailContainer> openContainer(int kind, const QTemporaryDir &folder, const QString &page)
{
    auto container = std::make_unique<CTovaneMailContainer>(kind);
    container->setAttribute(Qt::WA_DeleteOnClose, false);
    container->openUrl(QUrl::fromLocalFile(WebFixtures::writeTo(folder.path(), page)).toString(), kind);
    container->move(0, 0);
    return container;
}

int containerKind(GalleryWriter &writer, const QTemporaryDir &folder, int kind, const QString &page,
                  const QString &name)
{
    auto container = openContainer(kind, folder, page);
    if (!containerWaitUntil([&container] { return containerPagePainted(container.get(), QPoint(24, 20)); })) {
        writer.save(container.get(), QStringLiteral("failed-") + name);
        return containerFailed("a container's page did not paint");
    }
    containerSettle();
    // At factor 2 the window is as large as the screen lets it be.
    writer.save(container.get(), name, GalleryWriter::SizedBy::Screen);
    return 0;
}

int compactCalendar(GalleryWriter &writer, const QTemporaryDir &folder)
{
    auto container = openContainer(4, folder, QStringLiteral("compact-calendar.html"));
    if (!containerWaitUntil([&container] { return containerPagePainted(container.get(), QPoint(24, 20)); }))
        return containerFailed("the compact calendar's page did not paint");
    containerSettle();
    writer.save(container.get(), QStringLiteral("compact-calendar-narrow"));
    container->slot_isExpanded(true);
    containerSettle();
    writer.save(container.get(), QStringLiteral("compact-calendar-expanded"));
    return 0;
}

int failurePage(GalleryWriter &writer, const QTemporaryDir &folder)
{
    auto container = openContainer(2, folder, QStringLiteral("documents.html"));
    auto *chrome = container->findChild<KeMailInnerBrowner *>();
    // What a load that did not end in time leaves.
    QMetaObject::invokeMethod(chrome, "slot_loadTimeOut");
    containerSettle();
    writer.save(container.get(), QStringLiteral("documents-failed"), GalleryWriter::SizedBy::Screen);
    return 0;
}

void notice(GalleryWriter &writer, const QString &text, const QString &name)
{
    ErrorMessage message(QString(), QStringLiteral("确定"));
    // The page the container runs modally, shown here without blocking.
    QTimer::singleShot(0, &message, [&] {
        containerSettle();
        writer.save(&message, name);
        message.close();
    });
    message.showMessage(QObject::tr("tip"), text);
}

} // namespace

int galleryMailContainer(GalleryWriter &writer)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    int failures = containerKind(writer, folder, 0, QStringLiteral("mailbox.html"), QStringLiteral("mail"));
    failures += containerKind(writer, folder, 2, QStringLiteral("documents.html"),
                              QStringLiteral("documents"));
    failures += compactCalendar(writer, folder);
    failures += failurePage(writer, folder);
    notice(writer, QObject::tr("getLiveInfoFail"), QStringLiteral("notice-booking-failed"));
    notice(writer, QObject::tr("cancelBookLive").arg(QString()), QStringLiteral("notice-live-cancelled"));
    return failures + writer.failures();
}
