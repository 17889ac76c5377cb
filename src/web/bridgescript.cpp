/*
 * Builds the source text of the two bridge scripts from JavaScript resources and the page kind
 * rows. Each source wraps the shared page test and its own part in a function called at once with
 * the table as argument. tableJson writes that table, so both scripts see the same rows, hosts and
 * event names when built from the same rows. A resource that cannot be opened ends the program
 * through qFatal.
 */
#include "bridgescript.h"

#include "pagetest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Stands outside the namespace below because Q_INIT_RESOURCE does not work inside one.
// resourceText calls it before opening a file, so the resources are registered by then.
static void initBridgeResources()
{
    Q_INIT_RESOURCE(bridge);
}

namespace {

QString resourceText(const QString &path)
{
    initBridgeResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("bridge script %s missing", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// These words are the table's "eventMode" values. The switch has no default, so a compiler can
// warn when a new mode lacks a name.
QString eventModeName(PageKind::EventMode mode)
{
    switch (mode) {
    case PageKind::EventMode::Deliver:
        return QStringLiteral("deliver");
    case PageKind::EventMode::Swallow:
        return QStringLiteral("swallow");
    case PageKind::EventMode::Workbench:
        return QStringLiteral("workbench");
    }
    return QString();
}

// Each rule with its keyword and, for a host role, the role's hosts.
QJsonArray testsJson(const QVector<PageTestRule> &tests)
{
    QJsonArray rules;
    for (const PageTestRule &rule : tests) {
        // Null says the rule names no role, which differs from a role whose host list is empty. A
        // rule with only the keyword "plix" becomes {"hosts":null,"keyword":"plix"}.
        const QJsonValue hosts = rule.hostRole.isEmpty()
            ? QJsonValue(QJsonValue::Null)
            : QJsonValue(QJsonArray::fromStringList(PageTest::roleHosts(rule.hostRole)));
        rules.append(QJsonObject { { QStringLiteral("keyword"), rule.keyword },
                                   { QStringLiteral("hosts"), hosts } });
    }
    return rules;
}

// The page test and the part, in one strict function over the table.
QString assembled(const QVector<PageKind> &rows, const QString &part)
{
    // One function body lets the part use what pagetest.js declares without making it global. The
    // table needs no quoting, since its JSON is itself a JavaScript expression.
    return QStringLiteral("(function (table) {\n'use strict';\n")
        + resourceText(QStringLiteral(":/bridge/pagetest.js")) + resourceText(part)
        + QStringLiteral("\n})(") + QString::fromUtf8(BridgeScript::tableJson(rows))
        + QStringLiteral(");\n");
}

} // namespace

QByteArray BridgeScript::tableJson(const QVector<PageKind> &rows)
{
    // Rows keep their order. The delegate name is left out, and an empty "sends" list means that
    // all functions are passed on.
    QJsonArray rowArray;
    for (const PageKind &kind : rows) {
        rowArray.append(QJsonObject {
            { QStringLiteral("client"), kind.clientName },
            { QStringLiteral("tests"), testsJson(kind.tests) },
            { QStringLiteral("property"), kind.windowProperty },
            { QStringLiteral("callTag"), kind.callTag },
            { QStringLiteral("eventTag"), kind.eventTag },
            { QStringLiteral("functions"), QJsonArray::fromStringList(kind.functions) },
            { QStringLiteral("eventMode"), eventModeName(kind.eventMode) },
            { QStringLiteral("sends"), QJsonArray::fromStringList(kind.sendingFunctions) },
        });
    }
    const QJsonObject table {
        { QStringLiteral("rows"), rowArray },
        { QStringLiteral("hosts"), QJsonArray::fromStringList(PageTest::ownHosts()) },
        { QStringLiteral("callEvent"), QStringLiteral("tovanebridgecall") },
        { QStringLiteral("answerEvent"), QStringLiteral("tovanebridgeanswer") },
        { QStringLiteral("connectKey"), QStringLiteral("tovaneBridgeConnect") },
        { QStringLiteral("workbenchEvent"), QStringLiteral("tovanebridgeworkbench") },
    };
    return QJsonDocument(table).toJson(QJsonDocument::Compact);
}

QString BridgeScript::mainWorldSource(const QVector<PageKind> &rows)
{
    return assembled(rows, QStringLiteral(":/bridge/mainworld.js"));
}

QString BridgeScript::isolatedWorldSource(const QVector<PageKind> &rows)
{
    // The channel's client library goes first, inside the isolated world only.
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!library.open(QIODevice::ReadOnly))
        qFatal("qwebchannel.js missing");
    // The library stays outside the strict function, so its globals are visible to the part that
    // follows. The newline keeps a last line comment in it from swallowing the start of that
    // function.
    return QString::fromUtf8(library.readAll()) + QLatin1Char('\n')
        + assembled(rows, QStringLiteral(":/bridge/isolatedworld.js"));
}
