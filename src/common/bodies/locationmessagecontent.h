#pragma once

#include <QMetaType>
#include <QString>

// Body of a location message (content type 12).
struct LocationMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;
    // The link template of the map service of `mapType`.
    QString mapUrlTemplate() const;

    double la = 0; // latitude
    double lo = 0; // longitude
    QString ad; // address text
    int mapType = 0; // which map service the coordinates belong to: 0 or 1
};

// The marker-page link of map service 0 or 1, empty for any other type. The
// caller puts the latitude for every "@X@" and the longitude for every "@Y@"
// (6 decimals each), and percent-encoded texts for "@TITLE@" and "@CONTENT@".
QString mapUrlTemplate(int mapType);

Q_DECLARE_METATYPE(LocationMessageContent)
