// A library built like a plug-in: it compiles the context's declaration and
// operations itself and receives the program's context through an entry point.
#include "contextvalues.h"

#include <QtGlobal>

extern "C" {

Q_DECL_EXPORT int tovaneProbeContextSize()
{
    return int(sizeof(AppContext));
}

Q_DECL_EXPORT void tovaneProbeFill(AppContext *context, int seed)
{
    fillContext(*context, seed);
}

// Copies the first difference into `report` (at most `size` bytes, terminated).
Q_DECL_EXPORT bool tovaneProbeCheck(AppContext *context, int seed, char *report, int size)
{
    const QByteArray difference = checkContext(*context, seed).toUtf8();
    qstrncpy(report, difference.constData(), size_t(size));
    return difference.isEmpty();
}
}
