// Names the HTTP layer and the embedded browser use that differ between the
// server environments: the passport cookies and the expired-login header.
#include "commonfun.h"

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
