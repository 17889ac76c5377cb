#pragma once

#include <QSqlDatabase>

class AppContext;

// The closing pattern every per-user file shares: the main connection the
// application context points to is closed, the pointer cleared, the object
// emptied and its name removed from Qt's list. Nothing for a closed file.
class DBMainConnection
{
public:
    using Getter = QSqlDatabase *(AppContext::*)() const;
    using Setter = void (AppContext::*)(QSqlDatabase *);

    // True when a connection was open and is now closed.
    static bool close(Getter getter, Setter setter);
};
