#pragma once

#include <QMetaType>
#include <QString>

// One item of a multi-item service notice.
struct NoticeItem
{
    QString title;
    QString content;
    QString img;
    QString hlink;
    QString plink;
    QString mlink;
    qint64 w = 0;
    qint64 h = 0;
};

Q_DECLARE_METATYPE(NoticeItem)
