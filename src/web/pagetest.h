#pragma once

#include "pagekind.h"

#include <QUrl>

// Whether a frame's address is a page of a kind, by the kind's rules: only
// local pages (file:, qrc:) and http(s) pages of the service's own hosts (or
// of the rule's host role) qualify, and a keyword counts in the path, or in
// path, "#" and fragment for a keyword holding "#"; host, query and otherwise
// the fragment never count. A web address whose authority holds "\" (which
// a browser reads as the end of the authority, QUrl as part of the user info)
// passes no test. The bridge script applies the same test.
class PageTest
{
public:
    static bool passes(const PageKind &kind, const QUrl &address);
    static bool passes(const PageTestRule &rule, const QUrl &address);
    // Whether the origin may hold the bridge's pages at all.
    static bool isBridgeOrigin(const QUrl &address);
    // The service's own hosts, lower case.
    static const QStringList &ownHosts();
    // The hosts of a registry role in every environment, lower case.
    static QStringList roleHosts(const QString &role);
};
