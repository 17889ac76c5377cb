// tovane-devservice: serves canned replies from a JSON file on 127.0.0.1, as
// origin and as forward proxy (CONNECT with TLS from a CA made at start), for
// the demo and for trying a client by hand.

#include "fakeservice.h"
#include "replyfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(QStringLiteral("tovane-devservice: ") + line + QLatin1Char('\n')),
               stdout);
    std::fflush(stdout);
}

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
    QString outcome = QString::number(request.status);
    if (request.clientAborted)
        outcome = QStringLiteral("aborted by client");
    else if (request.dropped)
        outcome = QStringLiteral("dropped");
    if (request.method == "CONNECT")
        return QStringLiteral("CONNECT %1:%2 %3").arg(request.host).arg(request.port).arg(outcome);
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
    const QCommandLineOption repliesOption(QStringLiteral("replies"),
                                           QStringLiteral("JSON file of the routes to answer."),
                                           QStringLiteral("file"));
    const QCommandLineOption caOption(QStringLiteral("ca-cert"),
                                      QStringLiteral("Where to write the CA certificate (PEM)."),
                                      QStringLiteral("file"));
    parser.addOptions({ portOption, repliesOption, caOption });
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(QStringLiteral("--port must be a number from 0 to 65535"), 2);
    if (!parser.isSet(repliesOption))
        return fail(QStringLiteral("--replies FILE is required (see --help)"), 2);
    if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()), 2);

    ReplyFile replies;
    if (!replies.load(parser.value(repliesOption)))
        return fail(replies.errorString(), 2);

    FakeService service;
    for (const ReplyFile::Route &route : replies.routes())
        service.setReply(route.method, route.host, route.path, route.reply);
    if (!service.start(quint16(port)))
        return fail(service.errorString(), 1);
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
    say(QStringLiteral("%1 routes; listening on 127.0.0.1:%2")
            .arg(replies.routes().size())
            .arg(service.port()));
    return app.exec();
}
