#include "commonfun.h"

#include "appcontext.h"

namespace {
// Written once by start-up before other threads exist, read freely afterwards.
AppContext *g_appContext = nullptr;
} // namespace

void CommonFun::setAppContext(AppContext *context)
{
    g_appContext = context;
}

AppContext *CommonFun::getAppContext()
{
    return g_appContext;
}

int CommonFun::getEnvironmentType()
{
    const AppContext *context = getAppContext();
    return context ? context->getEnvironmentType() : 0;
}
