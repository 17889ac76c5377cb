#include "commonfun.h"

#include "appcontext.h"

#include <atomic>

// CommonFun's operations are spread by theme over the commonfun_*.cpp files;
// this one holds the class itself and the process-wide context pointer.

namespace {

// Stored once by start-up, read from every thread afterwards.
std::atomic<AppContext *> g_appContext { nullptr };

} // namespace

CommonFun::CommonFun(QObject *parent)
    : QObject(parent)
{
}

CommonFun::~CommonFun() = default;

void CommonFun::setAppContext(AppContext *context)
{
    g_appContext.store(context, std::memory_order_release);
}

AppContext *CommonFun::getAppContext()
{
    return g_appContext.load(std::memory_order_acquire);
}

int CommonFun::getEnvironmentType()
{
    const AppContext *context = getAppContext();
    return context ? context->getEnvironmentType() : 0;
}
