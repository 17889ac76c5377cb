#include "panel/favoritewindowhost.h"

#include "log/clogmanger.h"

namespace {

class UnsetWindowHost : public FavoriteWindowHost
{
public:
    // False makes a panel built without a host start with the "max" button.
    bool isMaxWindow() const override
    {
        warn("isMaxWindow");
        return false;
    }
    void maxMainWindow() override { warn("maxMainWindow"); }
    void minimizeMainWindow() override { warn("minimizeMainWindow"); }
    void closeMainWindow() override { warn("closeMainWindow"); }
    void openBrowserWindow(const QString &) override { warn("openBrowserWindow"); }

private:
    static void warn(const char *operation)
    {
        IMLOG_WARN << "FavoriteWindowHost::" << operation << " without a window host";
    }
};

FavoriteWindowHost *&hostSlot()
{
    static FavoriteWindowHost *host = nullptr;
    return host;
}

} // namespace

FavoriteWindowHost::~FavoriteWindowHost() = default;

// A window that shows no colleague circle or video says so once per call.
void FavoriteWindowHost::showDynamicPanel(const QString &)
{
    IMLOG_WARN << "FavoriteWindowHost::showDynamicPanel not offered by this window";
}

void FavoriteWindowHost::showDynamicTopic(const QString &)
{
    IMLOG_WARN << "FavoriteWindowHost::showDynamicTopic not offered by this window";
}

bool FavoriteWindowHost::playVideo(const QString &, const QString &, int)
{
    IMLOG_WARN << "FavoriteWindowHost::playVideo not offered by this window";
    return false;
}

void FavoriteWindowHost::stopVideo() { }

FavoriteWindowHost *FavoriteWindowHost::current()
{
    static UnsetWindowHost unset;
    FavoriteWindowHost *host = hostSlot();
    return host ? host : &unset;
}

// Keeps the bare pointer and does not own it: a host must be replaced before it is destroyed, and
// null brings the fallback back.
void FavoriteWindowHost::setCurrent(FavoriteWindowHost *host)
{
    hostSlot() = host;
}
