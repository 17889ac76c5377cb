#pragma once

// Which navigation button a page of the stacked area stands for.
class NavigationPages
{
public:
    // The button type shown for `page`: 0 messages, 1 contacts, 3 colleague
    // circle, 4 favorites, 5 workbench, 13 meetings for pages 0, 1, 3, 4, 5
    // and 6; -1 without a current page; any other page reads as messages (0).
    static int shownType(int page);
};
