// tovane-devservice: serves canned replies from a JSON file on 127.0.0.1, as
// origin and as forward proxy (CONNECT with TLS from a CA made at start), for
// the demo and for trying a client by hand.

#include "emojipackcollection.h"
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "replyfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <memory>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(QStringLiteral("tovane-devservice: ") + line + QLatin1Char('\n')),
               stdout);
    // Into a pipe or file stdout is fully buffered, so without the flush a script waiting for the
    // "listening on" line would not see it while the program runs.
    std::fflush(stdout);
}

// Returns the code so that main can print and leave in one statement: 2 for bad options, replies
// files or store folder, 1 when listening or writing the certificate fails.
int fail(const QString &message, int code)
{
    std::fputs(qPrintable(QStringLiteral("tovane-devservice: ") + message + QLatin1Char('\n')),
               stderr);
    return code;
}

// One line per request: method, host, path and status; never the query,
// cookies or body, which may carry tickets.
QString describe(const FakeRequest &request)
{
    // A request that was cut short shows how it ended in place of its status; with both flags set,
    // the client's abort is the one named.
    QString outcome = QString::number(request.status);
    if (request.clientAborted)
        outcome = QStringLiteral("aborted by client");
    else if (request.dropped)
        outcome = QStringLiteral("dropped");
    if (request.method == "CONNECT")
        return QStringLiteral("CONNECT %1:%2 %3").arg(request.host).arg(request.port).arg(outcome);
    // This arg() overload fills all places in one pass, so a path that itself contains "%5" is
    // printed as it came.
    return QStringLiteral("%1 %2://%3%4 %5")
        .arg(QString::fromLatin1(request.method), request.scheme, request.host, request.path,
             outcome);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovane-devservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves canned replies on 127.0.0.1 as origin and forward proxy.\n"
                       "Point http_proxy and https_proxy at it and trust its CA certificate."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption repliesOption(
        QStringLiteral("replies"),
        QStringLiteral("JSON file of the routes to answer; may repeat, "
                       "the files' routes in order."),
        QStringLiteral("file"));
    const QCommandLineOption caOption(QStringLiteral("ca-cert"),
                                      QStringLiteral("Where to write the CA certificate (PEM)."),
                                      QStringLiteral("file"));
    const QCommandLineOption storeOption(
        QStringLiteral("store"),
        QStringLiteral("Folder of an object store behind the IM centre's file API; objects are "
                       "its files, named by object id."),
        QStringLiteral("dir"));
    parser.addOptions({ portOption, repliesOption, caOption, storeOption });
    // Ends the program by itself for --help or an unknown option.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // toUInt already refuses an empty, negative or non-numeric value. The upper bound is checked
    // here because the cast to quint16 further down would turn 65536 into 0, which means any free
    // port.
    if (!portOk || port > 65535)
        return fail(QStringLiteral("--port must be a number from 0 to 65535"), 2);
    if (!parser.isSet(repliesOption))
        return fail(QStringLiteral("--replies FILE is required (see --help)"), 2);
    if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()), 2);

    QList<ReplyFile::Route> routes;
    QList<QJsonObject> pushes;
    for (const QString &file : parser.values(repliesOption)) {
        // Routes are appended in the order the files were given, which decides which of two
        // matching form routes answers. The first file that fails to load ends the program before
        // it listens.
        ReplyFile part;
        if (!part.load(file))
            return fail(part.errorString(), 2);
        routes += part.routes();
        pushes += part.pushes();
    }

    FakeService service;
    // A host and path with routes for some form fields answer through one
    // responder that tries its routes in file order; the others as they are.
    // The emoji-pack collection's routes answer through the collection.
    QHash<QString, QList<ReplyFile::Route>> byForm;
    // The keys need a pass of their own, since a plain route may stand before a form route of the
    // same host and path. In a single pass that plain route would already have gone to setReply
    // and be missing from the group. The method is not part of the key.
    for (const ReplyFile::Route &route : routes) {
        if (!route.form.isEmpty() || EmojiPackCollection::isListPath(route.path)
            || EmojiPackCollection::isAddPath(route.path)
            || EmojiPackCollection::isRemovePath(route.path))
            byForm.insert(route.host + route.path, {});
    }
    for (const ReplyFile::Route &route : routes) {
        const QString key = route.host + route.path;
        if (byForm.contains(key))
            byForm[key].append(route);
        else
            service.setReply(route.method, route.host, route.path, route.reply);
    }
    // One collection serves the list, add and remove routes of all hosts, so an add on one shows
    // in the listing of another. The responders' copies of the pointer keep it alive.
    auto packs = std::make_shared<EmojiPackCollection>();
    for (const QList<ReplyFile::Route> &routes : qAsConst(byForm)) {
        // The inner `routes` hides the full list and is the group of one key. It is captured by
        // copy, so the responder does not depend on `byForm`, which is destroyed before `service`.
        const EmojiPackCollection::FileAnswer fromFile = [routes](const FakeRequest &request) {
            for (const ReplyFile::Route &route : routes) {
                if (route.matches(request))
                    return route.reply;
            }
            // Reached when no route of the group matches. The collection does not take a 404 for
            // an accepted answer, so it passes it on and changes nothing.
            return FakeReply().setStatus(404);
        };
        // The group is not empty: the route that put the key there in the first pass was appended
        // to it in the second.
        const QString path = routes.first().path;
        FakeService::Responder responder = fromFile;
        if (EmojiPackCollection::isListPath(path))
            responder = [packs, fromFile](const FakeRequest &request) {
                return packs->answerList(request, fromFile);
            };
        else if (EmojiPackCollection::isAddPath(path))
            responder = [packs, fromFile](const FakeRequest &request) {
                return packs->answerAdd(request, fromFile);
            };
        else if (EmojiPackCollection::isRemovePath(path))
            responder = [packs, fromFile](const FakeRequest &request) {
                return packs->answerRemove(request, fromFile);
            };
        service.setResponder(routes.first().host, path, responder);
    }
    // A push without a numeric "delay" is queued with 0.
    for (const QJsonObject &push : pushes)
        service.queuePush(push, push.value(QLatin1String("delay")).toInt());
    // The store answers the file routes of every environment's centre.
    std::unique_ptr<FakeObjectStore> store;
    if (parser.isSet(storeOption)) {
        const QString folder = parser.value(storeOption);
        // mkpath also succeeds when the folder exists, so a store can be used again on the next
        // run, and it creates missing parent folders.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
            return fail(QStringLiteral("--store: cannot use the folder %1").arg(folder), 2);
        // The pointer is declared outside this block so that the store lives on while the event
        // loop runs.
        store
            = std::make_unique<FakeObjectStore>(folder, QStringLiteral("imcenter.prd.tovane.test"));
        for (const char *environment : { "sit", "pre", "prexg" })
            store->addCentreHost(
                QStringLiteral("imcenter.%1.tovane.test").arg(QLatin1String(environment)));
        store->install(&service);
        say(QStringLiteral("object store in %1: %2 objects")
                .arg(folder)
                .arg(store->objectIds().size()));
    }
    // Comes after the replies, responders, pushes and store are set up, so that the first request
    // already finds them.
    if (!service.start(quint16(port)))
        return fail(service.errorString(), 1);
    // The certificate is written before the "listening on" line is printed, so a script that waits
    // for that line can then read the file.
    if (parser.isSet(caOption)) {
        QString error;
        if (!service.writeCaCertificate(parser.value(caOption), &error))
            return fail(QStringLiteral("cannot write %1: %2").arg(parser.value(caOption), error),
                        1);
        say(QStringLiteral("CA certificate in %1").arg(parser.value(caOption)));
    }

    QObject::connect(&service, &FakeService::requestFinished, &service,
                     [&service](const FakeRequest &request) {
                         say(describe(request));
                         // The printed line is all this program keeps of a request.
                         service.clearLog();
                     });
    if (!pushes.isEmpty())
        say(QStringLiteral("%1 pushes for the stand-ins").arg(pushes.size()));
    // Takes the port from the service, not from the option, because with --port 0 the number is
    // known only after the start.
    say(QStringLiteral("%1 routes; listening on 127.0.0.1:%2")
            .arg(routes.size())
            .arg(service.port()));
    return app.exec();
}
