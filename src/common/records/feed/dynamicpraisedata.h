#pragma once

#include <QString>

// One praise of a colleague-circle status.
struct DynamicPraiseData
{
    int reservedNumber = 0;
    QString uid; // who praised
    QString nick;
    QString reservedText;
};
