#pragma once

#include <QString>

// One chat-bubble pack as the bubble picker lists it. Choosing a pack applies
// its pictures and paddings to a copy of the current skin.
class BubblePackData
{
public:
    QString leftImage;
    QString leftPadding;
    QString rightImage;
    QString rightPadding;
    QString packText1;
    QString packText2;
    QString packId;
};
