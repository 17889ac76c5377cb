#pragma once

#include "pagekind.h"

#include <QUrl>

// Whether a frame's address is a page of a kind. Only local pages (file:,
// qrc:) and http(s) pages of the service's own hosts qualify; a keyword is
// then searched, case-sensitively, in the address's path, or in path, "#" and
// fragment for a keyword holding "#". Host, query and otherwise the fragment
// never count. The bridge script applies the same test in the page.
class PageTest
{
public:
    static bool passes(const PageKind &kind, const QUrl &address);
    // Whether the origin may hold the bridge's pages at all.
    static bool isBridgeOrigin(const QUrl &address);
    // The service's own hosts, lower case.
    static const QStringList &ownHosts();
};
