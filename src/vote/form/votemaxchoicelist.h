#pragma once

#include <QStringList>

// The most-choices list of a multiple-choice vote: "2" up to the number of
// options, and the height its popup asks for (30 px a row less one, at most
// five rows' 150 px).
class VoteMaxChoiceList
{
public:
    static QStringList items(int optionCount);
    static int popupHeight(int optionCount);
};
