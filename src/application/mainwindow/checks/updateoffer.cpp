/*
 * Decides whether a version is offered and records the user's answer in an ini file, under
 * separate keys for each channel. worthOffering reads the two keys that skip writes, so a choice
 * applied through applyChoice shapes the next offer.
 */
#include "updateoffer.h"

#include "core/commonfun.h"
#include "core/versionnumber.h"

UpdateOffer::UpdateOffer(Channel channel, const QString &usersInfoIni)
    : m_channel(channel)
    , m_ini(usersInfoIni)
{ }

QString UpdateOffer::skipFlagKey() const
{
    return m_channel == Beta ? QStringLiteral("/bateNowayTip/ischeaked")
                             : QStringLiteral("/grayNowayTip/ischeaked");
}

QString UpdateOffer::skippedVersionKey() const
{
    return m_channel == Beta ? QStringLiteral("/bateNoTipVersion/versionNum")
                             : QStringLiteral("/grayNoTipVersion/versionNum");
}

bool UpdateOffer::worthOffering(const QString &version, const QString &clientVersion) const
{
    if (version.isEmpty() || clientVersion.isEmpty())
        return false;
    const QString flag = CommonFun::readConfigValue(m_ini, skipFlagKey(), QVariant()).toString();
    const QString skipped
        = CommonFun::readConfigValue(m_ini, skippedVersionKey(), QVariant()).toString();
    // Skipping 2.1.0 hides only that version: if 2.2.0 is offered next, the texts differ and the
    // version comparison below decides.
    if (flag == QLatin1String("1") && skipped == version)
        return false;
    return VersionNumber::isNewer(version, clientVersion);
}

bool UpdateOffer::applyChoice(int choice, const QString &version) const
{
    switch (choice) {
    case Closed:
        if (m_channel == Beta)
            clearSkip();
        return false;
    case Skip:
        skip(version);
        return false;
    case Download:
        clearSkip();
        return true;
    default:
        return false;
    }
}

void UpdateOffer::skip(const QString &version) const
{
    CommonFun::setConfigValue(m_ini, skipFlagKey(), QStringLiteral("1"), 1);
    CommonFun::setConfigValue(m_ini, skippedVersionKey(), version, 1);
}

void UpdateOffer::clearSkip() const
{
    // The version key keeps its old value, which has no effect while the flag is not "1".
    CommonFun::setConfigValue(m_ini, skipFlagKey(), QStringLiteral("0"), 1);
}
