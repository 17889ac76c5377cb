/*
 * Answers idle-time and full-screen queries through one current source: the installed one, or else
 * a platform-backed object built on first use. An installed source must outlive its use here.
 */
#include "core/useractivity.h"

#include "platform.h"

namespace {

class PlatformActivity : public UserActivity
{
public:
    int idleSeconds() override { return Platform::idleSeconds(); }
    bool fullScreenAppInFront() override { return Platform::isFullScreenWindowActive(); }
};

UserActivity *g_activity = nullptr;

} // namespace

UserActivity::~UserActivity() = default;

UserActivity *UserActivity::current()
{
    static PlatformActivity platform;
    return g_activity ? g_activity : &platform;
}

void UserActivity::setCurrent(UserActivity *activity)
{
    g_activity = activity;
}
