/*
 * Derives the list's entries and its popup height from the option count.
 */
#include "form/votemaxchoicelist.h"

QStringList VoteMaxChoiceList::items(int optionCount)
{
    QStringList items;
    for (int choices = 2; choices <= optionCount; ++choices)
        items << QString::number(choices);
    return items;
}

int VoteMaxChoiceList::popupHeight(int optionCount)
{
    // Four options give three rows, 90 px; from six on it stays 150.
    return optionCount < 6 ? 30 * optionCount - 30 : 150;
}
