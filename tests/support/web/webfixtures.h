#pragma once

#include <QByteArray>
#include <QString>

class FakeService;

// The small pages under tests/web/fixtures, compiled in: served by FakeService
// on ".test" hosts (reached through the proxy the ini names) or written into a
// case directory where a test is about local file pages.
class WebFixtures
{
public:
    // The page's bytes; empty when there is no such fixture.
    static QByteArray page(const QString &name);
    // Serves the page at http://<host><path> as text/html. False when unknown.
    static bool serve(FakeService *service, const QString &host, const QString &path,
                      const QString &name);
    // Writes the page into the directory; the file's path, empty on failure.
    static QString writeTo(const QString &directory, const QString &name);
};
