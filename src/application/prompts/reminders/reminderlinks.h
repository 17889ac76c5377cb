#pragma once

#include <QString>

// Which addresses the reminder window hands to the system browser. Links come
// from the service (and a resolved link from a redirect), so only absolute
// http and https addresses with a host leave the program.
class ReminderLinks
{
public:
    // An event page's link as the page opens it: unchanged when it starts
    // with "http" or "HTTP" (case-sensitive), else with "http://" in front.
    static QString pageLink(const QString &link);
    // An absolute http or https address with a host.
    static bool isWebAddress(const QString &link);
    // What a hire-link click opens once resolved: the resolved address when
    // it is a web address, else the hire link when it is one, else nothing.
    static QString hireTarget(const QString &resolved, const QString &hireLink);
};
