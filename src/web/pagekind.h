#pragma once

#include <QString>
#include <QStringList>

// One kind of page the bridge serves: how a frame is recognised, where its
// object goes on `window`, the tags its calls carry and its events need, and
// the functions it binds, in binding order.
struct PageKind
{
    // What an event taken by the kind does in a frame: run its "jsContents",
    // nothing at all, or set its values on the workbench object.
    enum class EventMode { Deliver, Swallow, Workbench };

    QString clientName; // the JavaScript client class: the kind's name
    QString delegateName; // the render delegate class
    QStringList keywords; // any one, searched in the address's path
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
