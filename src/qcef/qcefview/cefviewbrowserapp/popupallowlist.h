#pragma once

#include <QStringList>

class QUrl;

// The hosts whose pages open as popup windows: every environment's host of
// the two popup roles of the endpoint registry.
class PopupAllowList
{
public:
    static const QStringList &hosts();
    // The address's host, in any case, is one of the list. A listed host
    // anywhere else in the address (a query parameter) does not count.
    static bool allows(const QUrl &url);
};
