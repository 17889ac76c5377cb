#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A user label from the profile reply's "labels".
struct LabelData
{
    QString labelId; // "labelid"
    QString jid; // "jid"
    QString label; // "label"
    QString labelFrom; // "label_from"
    QString labelText1;
    QString labelText2;
    QString labelText3;
    QStringList labelList;
    QMap<QString, QString> labelMap;
    bool labelFlag = false;
    QString labelText4;
};

Q_DECLARE_METATYPE(LabelData)
