#include "constants/urltableentry.h"

void destroyUrlTableEntry(UrlTableEntry *entry)
{
    // Members go in reverse order of declaration: urls, then key.
    entry->~UrlTableEntry();
}
