// A program started as every GUI test starts: an application object on the
// display with OpenGL context sharing, the GL driver then kept loaded. With
// "ours" it loses 128 bytes of its own, which the leak check must report;
// with "unkept" it skips keeping the driver, as the tests once did.
#include "testenvironment.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

void *volatile lastBlock = nullptr;

int main(int argc, char *argv[])
{
    const char *mode = argc > 1 ? argv[1] : "";
    TestSupport::prepareEnvironment();
    QGuiApplication app(argc, argv);
    if (std::strcmp(mode, "unkept") != 0)
        TestSupport::applicationStarted();
    if (std::strcmp(mode, "ours") == 0) {
        lastBlock = std::realloc(nullptr, 128);
        lastBlock = nullptr;
    }
    return 0;
}
