/*
 * Program starts go through a replaceable object, by default one that forwards to the platform.
 * The replacement is a bare pointer, so it must stay alive until it is reset.
 */
#include "core/programstarter.h"

#include "platform.h"

namespace {

class PlatformStarter : public ProgramStarter
{
public:
    bool start(const QString &absolutePath, const QStringList &arguments) override
    {
        return Platform::startProgram(absolutePath, arguments);
    }
};

ProgramStarter *g_starter = nullptr;

} // namespace

ProgramStarter::~ProgramStarter() = default;

ProgramStarter *ProgramStarter::current()
{
    static PlatformStarter platform;
    return g_starter ? g_starter : &platform;
}

void ProgramStarter::setCurrent(ProgramStarter *starter)
{
    g_starter = starter;
}
