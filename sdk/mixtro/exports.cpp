// mixtro's two exports. Nothing thrown inside may leave them: the caller is C.

#include "controler.h"
#include "ravolog.h"

#include <new>

extern "C" __attribute__((visibility("default"))) ravo::mixtro *create_veiler()
{
    try {
        return new (std::nothrow) ravo::mixcore::Controler;
    } catch (...) {
        // The controller's own parts (its frame peeker) could not be made.
        Log(RAVO_ERROR, "create_veiler failed: out of memory");
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) void delete_veiler(ravo::mixtro *object)
{
    delete object;
}
