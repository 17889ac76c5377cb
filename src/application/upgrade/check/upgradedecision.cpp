/*
 * Maps the facts of one version reply to login flags, a gray event and at most one window, without
 * side effects. decide branches on the reply code first, then on forced, newer or neither, and
 * lets a manual check override the user's skip. grayIsNewer and the key helpers prepare facts for
 * the caller, which does the file reading itself.
 */
#include "upgradedecision.h"

#include "core/versionnumber.h"

namespace {

const int kBetaType = 2;

} // namespace

UpgradeDecision UpgradeDecision::decide(const Facts &facts)
{
    UpgradeDecision decision;
    const bool forced = facts.update == QLatin1String("Y");
    // Added before the code is looked at. An automatic check with update "Y" and code "0" yields
    // [true]; with code "1000" it yields [true, false], as that branch appends its own flag.
    if (!facts.manual && forced)
        decision.loginFlags << true;

    // The gray release when it is newer, else the "newest version" box.
    const auto grayOrLatest = [&] {
        if (facts.grayNewer)
            decision.grayEvent = true;
        else
            decision.window = Window::Latest;
    };

    if (facts.code == QLatin1String("0")) {
        if (forced) {
            decision.window = Window::Forced;
        } else if (VersionNumber::isNewer(facts.version, facts.clientVersion)) {
            // Both halves must match: the mark alone does not hide a different version.
            const bool skipped
                = facts.noTipChecked == QLatin1String("1") && facts.noTipVersion == facts.version;
            if (facts.manual) {
                decision.window = Window::Offer;
            } else if (skipped) {
                decision.loginFlags << false;
                // With the main offer skipped, a newer gray release may still be announced.
                decision.grayEvent = facts.grayNewer;
            } else {
                decision.loginFlags << true;
                decision.window = Window::Offer;
            }
        } else if (facts.manual) {
            grayOrLatest();
        } else {
            decision.loginFlags << false;
        }
    } else if (facts.code == QLatin1String("1000")) {
        if (facts.manual) {
            grayOrLatest();
        } else {
            decision.loginFlags << false;
            decision.grayEvent = facts.grayNewer;
        }
    } else if (facts.manual) {
        decision.window = Window::QueryFailed;
    } else {
        decision.loginFlags << false;
    }
    return decision;
}

bool UpgradeDecision::grayIsNewer(const QString &grayVersion, const QString &clientVersion,
                                  const QString &skipChecked, const QString &skipVersion)
{
    // The skip covers exactly one gray version; any other is judged by comparison with the client
    // alone.
    if (skipChecked == QLatin1String("1") && skipVersion == grayVersion)
        return false;
    return VersionNumber::isNewer(grayVersion, clientVersion);
}

QString UpgradeDecision::noTipCheckedKey(int type)
{
    return type == kBetaType ? QStringLiteral("/bateNowayTip/ischeaked")
                             : QStringLiteral("/nowayTip/ischeaked");
}

QString UpgradeDecision::noTipVersionKey(int type)
{
    return type == kBetaType ? QStringLiteral("/bateNoTipVersion/versionNum")
                             : QStringLiteral("/noTipVersion/versionNum");
}
