#pragma once

#include <QString>

#include <functional>

namespace TestSupport {

// Test programs of one area can be linked into one executable (a suite), which
// compiles their shared headers once per batch of sources and links once. Each
// program registers its entry point under the name of its source file
// ("tests/database/tst_db_pool.cpp" runs as "db_pool"); the suite's first
// argument chooses the program, and the rest are the program's own.
using TestProgramEntry = std::function<int(int argc, char **argv)>;

// Registers the program of `sourceFile` (its __FILE__); normally through
// TOVANE_TEST_MAIN in a suite build.
bool registerTestProgram(const char *sourceFile, TestProgramEntry entry);

// The program a source file registers as: its file name without "tst_" and ".cpp".
QString testProgramName(const char *sourceFile);

// The program this process runs, empty in a program that is its own executable.
QString currentTestProgram();

// The suite's entry point: runs the program named by argv[1] with the other
// arguments; lists the programs when asked for none or an unknown one.
int runSelectedTestProgram(int argc, char **argv);

} // namespace TestSupport
