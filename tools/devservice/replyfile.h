#pragma once

#include "fakereply.h"

#include <QList>
#include <QString>

// The replies file of tovane-devservice: a JSON object with one key,
// "routes", an array of routes:
//   { "host": "imcenter.prd.tovane.test", "path": "/api/x", "method": "POST",
//     "status": 200, "headers": { "Content-Type": "application/json" },
//     "cookies": [ "TGC=...; Path=/" ], "body": { ... } | "text",
//     "bodyFile": "x.json", "delay": 250 }
// Only host and path are required; "bodyFile" is relative to the file's
// folder and excludes "body"; "delay" is in milliseconds. Anything else, a
// wrong type or a duplicate route is an error naming the route and the key.
class ReplyFile
{
public:
    struct Route
    {
        QByteArray method; // empty: any method
        QString host;
        QString path;
        FakeReply reply;
    };

    bool load(const QString &fileName);
    QList<Route> routes() const { return m_routes; }
    QString errorString() const { return m_error; }

private:
    QList<Route> m_routes;
    QString m_error;
};
