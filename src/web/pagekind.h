#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One way a frame's address shows a page of a kind: the keyword in its path
// (in path, "#" and fragment for a keyword holding "#"; an empty keyword
// holds for any path), on a host of the role when one is named, else on a
// local page or a host of the service.
struct PageTestRule
{
    QString keyword;
    QString hostRole;
};

// One kind of page the bridge serves: how a frame is recognised, where its
// object goes on `window`, the tags its calls carry and its events need, and
// the functions it binds, in binding order.
struct PageKind
{
    // What an event taken by the kind does in a frame: run its "jsContents",
    // nothing at all, or set its values on the kind's object and call the
    // page's "getShareMember()".
    enum class EventMode { Deliver, Swallow, Workbench };

    QString clientName; // the JavaScript client class; empty for a kind without pages
    QString delegateName; // the render delegate class
    QVector<PageTestRule> tests; // any one; none: the kind binds nothing
    QString windowProperty;
    QString callTag;
    QString eventTag;
    QStringList functions; // binding order
    EventMode eventMode = EventMode::Deliver;
    // The functions whose calls reach the program; empty: all of them.
    QStringList sendingFunctions;

    // Whether a call of the function is passed on to the program.
    bool sends(const QString &function) const
    {
        return functions.contains(function)
            && (sendingFunctions.isEmpty() || sendingFunctions.contains(function));
    }
};
