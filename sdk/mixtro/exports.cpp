// mixtro's two exports.

#include "controler.h"
#include "ravolog.h"

#include <new>

extern "C" __attribute__((visibility("default"))) ravo::mixtro *create_veiler()
{
    return new (std::nothrow) ravo::mixcore::Controler;
}

extern "C" __attribute__((visibility("default"))) void delete_veiler(ravo::mixtro *object)
{
    delete object;
}
