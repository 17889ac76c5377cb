#pragma once

#include <QMetaType>
#include <QString>

// The parts an element of a card message is made of; an element carries data
// only in the parts of its kind.

struct CardTextPart
{
    QString text;
    QString color;
    bool bold = false;
    int size = 0;
};

struct CardButtonPart
{
    QString text;
    QString uri;
};

struct CardImagePart
{
    int reserved1 = 0;
    int reserved2 = 0;
    int reserved3 = 0;
    int reserved4 = 0;
    QString id;
    QString reservedText;
    qint16 style = 0;
};

struct CardTimePart
{
    QString ts;
    QString remarks;
};

struct CardFilePart
{
    QString id;
    QString name;
    QString size;
    QString docId;
};

Q_DECLARE_METATYPE(CardTextPart)
Q_DECLARE_METATYPE(CardButtonPart)
Q_DECLARE_METATYPE(CardImagePart)
Q_DECLARE_METATYPE(CardTimePart)
Q_DECLARE_METATYPE(CardFilePart)
