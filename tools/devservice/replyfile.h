#pragma once

#include "fakereply.h"
#include "fakerequest.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The replies file of tovane-devservice: a JSON object with one key,
// "routes", an array of routes:
//   { "host": "imcenter.prd.tovane.test", "path": "/api/x", "method": "POST",
//     "status": 200, "headers": { "Content-Type": "application/json" },
//     "cookies": [ "TGC=...; Path=/" ], "body": { ... } | "text",
//     "bodyFile": "x.json", "delay": 250 }
// and optionally "pushes", the bus events the stand-in plug-ins fetch and post
// (the shape FakePushFeed describes, each due "delay" ms after the start).
// Only host and path are required; "bodyFile" is relative to the file's
// folder and excludes "body"; "delay" is in milliseconds. "form", an object
// of field names and texts, makes a route answer only requests whose form
// fields (body or query, decoded) hold those values; routes sharing host and
// path are tried in file order. Anything else, a wrong type or a duplicate
// route is an error naming the route and the key.
class ReplyFile
{
public:
    struct Route
    {
        QByteArray method; // empty: any method
        QString host;
        QString path;
        QList<QPair<QString, QString>> form; // fields a request must hold
        FakeReply reply;

        // Whether `request` is one this route answers (method and form).
        bool matches(const FakeRequest &request) const;
    };

    bool load(const QString &fileName);
    QList<Route> routes() const { return m_routes; }
    QList<QJsonObject> pushes() const { return m_pushes; }
    QString errorString() const { return m_error; }

private:
    QList<Route> m_routes;
    QList<QJsonObject> m_pushes;
    QString m_error;
};
