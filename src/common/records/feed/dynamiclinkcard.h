#pragma once

#include <QString>

// The link card a colleague-circle status carries (status type 5).
struct DynamicLinkCard
{
    QString t; // title
    QString img;
    QString hlk; // link
};
