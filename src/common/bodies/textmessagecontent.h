#pragma once

#include "bodies/fonttextmessagecontent.h"
#include "bodies/picmessagecontent.h"

#include <QList>
#include <QStringList>

// Body of a text with inline pictures (content type 4): the formatted text,
// in which the n-th "{@img}" stands for the n-th picture of `img`.
struct TextMessageContent : FontTextMessageContent
{
    // Appends the body's pictures to `img`.
    bool fromJson(const QString &body);
    QString toJson() const;

    QList<PicMessageContent> img;
    QStringList reservedList; // carried; no reader or writer touches it
};

Q_DECLARE_METATYPE(TextMessageContent)
