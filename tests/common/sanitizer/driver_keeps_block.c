/* A GL driver for the leak tests: Mesa's software driver behind a module of
 * the same name that, like Mesa on some processors (the cache topology it
 * reads once), keeps a 128-byte block in one of its globals for its life.
 * Mesa unloads its driver when the display closes, before the leak check at
 * exit; a program that does not keep the driver mapped then reports the block
 * as leaked from an unknown module. */
#include <dlfcn.h>
#include <stdlib.h>

static void *keptForLife;

typedef const void **(*GetExtensions)(void);

const void **__driDriverGetExtensions_swrast(void)
{
    if (!keptForLife)
        keptForLife = realloc(NULL, 128);
    void *mesa = dlopen(MESA_SWRAST_DRIVER, RTLD_NOW | RTLD_LOCAL);
    GetExtensions mesaExtensions
        = mesa ? (GetExtensions)dlsym(mesa, "__driDriverGetExtensions_swrast") : NULL;
    return mesaExtensions ? mesaExtensions() : NULL;
}
