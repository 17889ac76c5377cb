#include "navigationpages.h"

int NavigationPages::shownType(int page)
{
    switch (page) {
    case -1:
        return -1;
    case 6:
        return 13;
    case 1:
    case 3:
    case 4:
    case 5:
        return page;
    default:
        // Page 2 (never reached through the buttons) and any other count as
        // the message page.
        return 0;
    }
}
