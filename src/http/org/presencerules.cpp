/*
 * Folds presence entries, in the order given, into one desktop value and a phone and a tablet
 * value. The resource picks which value an entry sets, and a later entry overwrites an earlier one
 * of the same sort, so the order of the list matters.
 */
#include "org/presencerules.h"

namespace {

bool isPhone(const QString &resource)
{
    return resource == QLatin1String("mobile") || resource == QLatin1String("virtual");
}

bool isTablet(const QString &resource)
{
    return resource == QLatin1String("pad") || resource == QLatin1String("padvirtual");
}

} // namespace

int PresenceRules::showType(const QString &show)
{
    if (show == QLatin1String("away"))
        return 2;
    if (show == QLatin1String("chat"))
        return 5;
    if (show == QLatin1String("dnd"))
        return 4;
    if (show == QLatin1String("xa"))
        return 3;
    // Any other text, an empty one included, means online; 0 comes only from the callers, when no
    // entry sets a value.
    return 1;
}

int PresenceRules::terminalType(const QString &platform)
{
    if (platform == QLatin1String("android"))
        return 1;
    if (platform == QLatin1String("ios"))
        return 2;
    return 0;
}

PresenceRules::Values PresenceRules::organisation(const QList<Entry> &entries)
{
    int show = 0;
    int mobile = 0;
    int pad = 0;
    for (const Entry &entry : entries) {
        // The resource is not looked at, so an unavailable phone entry clears the desktop value
        // too, while a phone value set earlier stays.
        if (!entry.available) {
            show = 0;
            continue;
        }
        // Without lower-casing, "Mobile" would match no phone name and be taken for a desktop.
        const QString resource = entry.resource.toLower();
        const int terminal = terminalType(entry.platform.toLower());
        if (isPhone(resource))
            mobile = terminal;
        else if (isTablet(resource))
            pad = terminal;
        else
            show = showType(entry.show.toLower());
    }
    // Phone "android" with tablet "ios" gives 1; a phone on an unknown platform gives 0, so the
    // tablet's 2 is used.
    return { show, mobile != 0 ? mobile : pad };
}

PresenceRules::Values PresenceRules::search(const QList<Entry> &entries)
{
    int show = 0;
    int mobile = 0;
    int pad = 0;
    Values values;
    for (const Entry &entry : entries) {
        if (!entry.available) {
            show = 0;
            values = Values();
            continue;
        }
        if (entry.resource == QLatin1String("web"))
            continue;
        if (isPhone(entry.resource))
            mobile = terminalType(entry.platform);
        else if (isTablet(entry.resource))
            pad = terminalType(entry.platform);
        else
            show = showType(entry.show);
        values = { show, mobile != 0 ? mobile : pad };
    }
    return values;
}

PresenceData PresenceRules::batch(const QList<Entry> &entries)
{
    PresenceData presence;
    for (const Entry &entry : entries) {
        // Skipping leaves earlier values standing, so the last available entry of each sort wins.
        if (!entry.available || entry.resource == QLatin1String("web"))
            continue;
        if (isPhone(entry.resource))
            presence.mobilePlatform = terminalType(entry.platform);
        else if (isTablet(entry.resource))
            presence.padPlatform = terminalType(entry.platform);
        else
            presence.pcShow = PresenceData::ePcShowType(showType(entry.show));
    }
    return presence;
}
