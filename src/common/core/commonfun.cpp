#include "core/commonfun.h"

#include "core/appcontext.h"
#include "core/safebasename.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>

#include <atomic>

// CommonFun's operations are spread by theme over the commonfun_*.cpp files;
// this one holds the class itself, the process-wide context pointer and the
// head-picture paths.

namespace {

// Stored once by start-up, read from every thread afterwards.
std::atomic<AppContext *> g_appContext { nullptr };

// Constant-initialised, so usable from other files' static initialisers (a
// QLatin1String made from a pointer counts its length at run time where the
// compiler does not fold strlen).
constexpr char kDefaultHeadImage[] = "Resources/images/FriendDetail/defaultHead.png";
// Membership in both lists is a substring test on the whole text.
constexpr char kDefaultHeadImageNames[] =
    "01.jpg,02.jpg,03.jpg,04.jpg,05.jpg,06.jpg,07.jpg,08.jpg,09.jpg,10.jpg,"
    "11.jpg,12.jpg,13.jpg,14.jpg,15.jpg,16.jpg,17.jpg,18.jpg,19.jpg,20.jpg";
constexpr char kSystemAvatarNames[] =
    "kelion001.png,kelion002.png,kelion003.png,kelion004.png,kelion005.png,"
    "kelion006.png,kelion007.png";

} // namespace

CommonFun::CommonFun(QObject *parent)
    : QObject(parent)
{ }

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

QString CommonFun::getHeadImagePath(const QString &photoName)
{
    if (photoName.isEmpty() || photoName == QLatin1String(kDefaultHeadImage)
        || QLatin1String(kDefaultHeadImageNames).contains(photoName) || !isPlainFileName(photoName))
        return QLatin1String(kDefaultHeadImage);
    QString name = photoName;
    if (!name.contains(QLatin1Char('.')))
        name += QLatin1String(".jpg");
    if (isSystemAvatarName(name))
        return QCoreApplication::applicationDirPath() + QLatin1String("/Resources/SystemAvatar/")
            + name;
    return UserSettingData::instance()->strDesignHeadImageDir + name;
}

bool CommonFun::isSystemAvatarName(const QString &photoName)
{
    return QLatin1String(kSystemAvatarNames).contains(photoName);
}
