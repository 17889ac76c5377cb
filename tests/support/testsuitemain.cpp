/*
 * Hands the command line to the registry, which picks the program.
 */
#include "testprograms.h"

int main(int argc, char *argv[])
{
    return TestSupport::runSelectedTestProgram(argc, argv);
}
