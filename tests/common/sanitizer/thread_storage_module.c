/* A loaded module's thread-local slot, as a plug-in's or a driver's: the
 * storage is made for each thread when it first uses it, and the block kept
 * in it is referenced from there alone. */
#include <stdlib.h>

static __thread void *slot;

void *keepBlockInThreadSlot(void)
{
    slot = malloc(100);
    return &slot;
}

void freeThreadSlotBlock(void)
{
    free(slot);
    slot = NULL;
}
