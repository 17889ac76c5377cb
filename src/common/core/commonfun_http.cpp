// Names and keys that differ between the server environments: the passport
// cookies and the expired-login header the HTTP layer and the embedded browser
// use, the face-recognition service's identifiers and the monitor's salt.
#include "core/commonfun.h"

#include "constants/servicekeydefaults.h"

namespace {

// PRE shares the names of PREXG; anything but SIT, PRE and PREXG is production.
QString perEnvironment(const char *production, const char *sit, const char *prexg)
{
    switch (CommonFun::getEnvironmentType()) {
    case 1:
        return QString::fromLatin1(sit);
    case 2:
    case 3:
        return QString::fromLatin1(prexg);
    default:
        return QString::fromLatin1(production);
    }
}

} // namespace

QString CommonFun::serviceKey(const char *key, const QString &buildDefault)
{
    const QString value = readConfigValue(getNewIMInfoIniPath(),
                                          QStringLiteral("/serviceKeys/") + QLatin1String(key),
                                          QString())
                              .toString();
    return value.isEmpty() ? buildDefault : value;
}

QString CommonFun::getTgcCookieName()
{
    return perEnvironment("IMTGC", "SIT_IMTGC", "PREXG_IMTGC");
}

QString CommonFun::getRememberMeCookieName()
{
    return perEnvironment("im_ids_r_me", "sit_im_ids_r_me", "prexg_im_ids_r_me");
}

QString CommonFun::getLoginFlagHeaderName()
{
    return perEnvironment("impassport.login.flag", "impassport.sit.login.flag",
                          "impassport.prexg.login.flag");
}

QString CommonFun::getFaceAppId()
{
    return serviceKey("faceAppId",
                      perEnvironment(TOVANE_DEFAULT_FACE_APP_ID_PRD, TOVANE_DEFAULT_FACE_APP_ID_SIT,
                                     TOVANE_DEFAULT_FACE_APP_ID_PRE));
}

QString CommonFun::getFaceAppSecret()
{
    return serviceKey("faceAppSecret",
                      perEnvironment(TOVANE_DEFAULT_FACE_APP_SECRET_PRD,
                                     TOVANE_DEFAULT_FACE_APP_SECRET_SIT,
                                     TOVANE_DEFAULT_FACE_APP_SECRET_PRE));
}

QString CommonFun::getFaceGroupId()
{
    return serviceKey("faceGroupId",
                      perEnvironment(TOVANE_DEFAULT_FACE_GROUP_ID_PRD,
                                     TOVANE_DEFAULT_FACE_GROUP_ID_SIT,
                                     TOVANE_DEFAULT_FACE_GROUP_ID_PRE));
}

QString CommonFun::getMonitorSalt()
{
    return serviceKey("monitorSalt", QStringLiteral(TOVANE_DEFAULT_MONITOR_SALT));
}
