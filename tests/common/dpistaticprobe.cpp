// Scales a file-level constant during static initialisation, as the window
// constants of the program do, and reports what it saw.
#include "core/commonfun.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

namespace {
const bool kAppExistedAtStaticInit = QCoreApplication::instance() != nullptr;
const double kStaticScale = CommonFun::getDpiScale();
const int kStaticWidth = CommonFun::scaleByDpi(100);
} // namespace

int main(int argc, char *argv[])
{
    // Once the factor is cached, neither the variable nor the screen counts.
    qunsetenv("TOVANE_DPI");
    QGuiApplication app(argc, argv);
    std::printf("appAtStaticInit=%d\nstaticScale=%g\nstaticWidth=%d\nscaleInMain=%g\n",
                int(kAppExistedAtStaticInit), kStaticScale, kStaticWidth, CommonFun::getDpiScale());
    return 0;
}
