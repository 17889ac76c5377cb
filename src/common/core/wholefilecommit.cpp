#include "core/wholefilecommit.h"

#include <QSaveFile>

bool commitWholeFile(QSaveFile &file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush()) {
        file.cancelWriting();
        file.commit(); // discards the new file
        return false;
    }
    return file.commit();
}
