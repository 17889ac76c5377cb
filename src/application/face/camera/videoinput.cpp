#include "camera/videoinput.h"

#include <QDebug>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

using CreateFunction = VideoInput *(*)();

// The reader's library lies beside this one; asked by its full path, as
// neither Qt's search nor dlopen's (from the sanitizer's interceptor) looks
// in this library's own run path.
QString readerLibraryPath()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void *>(&VideoInput::create), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + QLatin1Char('/')
        + QStringLiteral(TOVANE_FACE_VIDEO_LIBRARY);
}

CreateFunction loadCreateFunction()
{
    // Kept loaded to the end of the process (a QLibrary does not unload as
    // it goes): readers made from it may live as long.
    static QLibrary library(readerLibraryPath());
    const auto create = reinterpret_cast<CreateFunction>(library.resolve("tovaneCreateVideoInput"));
    if (!create)
        qWarning() << "video reader not loaded:" << library.errorString();
    return create;
}

} // namespace

std::unique_ptr<VideoInput> VideoInput::create()
{
    static const CreateFunction create = loadCreateFunction();
    return std::unique_ptr<VideoInput>(create ? create() : nullptr);
}
