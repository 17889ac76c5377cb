/*
 * Closes a file's main connection through the context's accessors, clearing the shared pointer
 * before the object it points to is emptied.
 */
#include "dbmainconnection.h"

#include "core/appcontext.h"
#include "core/commonfun.h"

bool DBMainConnection::close(Getter getter, Setter setter)
{
    AppContext *context = CommonFun::getAppContext();
    QSqlDatabase *main = context ? (context->*getter)() : nullptr;
    if (!main || !main->isOpen())
        return false;
    // Taken first, since an emptied object no longer knows its name.
    const QString name = main->connectionName();
    main->close();
    (context->*setter)(nullptr);
    // The handle must be gone before the name is removed.
    *main = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return true;
}
