#pragma once

#include "childprocess.h"
#include "networkthreadcheck.h"
#include "testenvironment.h"
#include "testprograms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtTest>

// Entry point of every test program, used instead of QTEST_MAIN. AppClass is
// QCoreApplication, QGuiApplication or QApplication. The environment is made
// safe before the application object exists; a child case requested on the
// command line runs instead of the test object.
#define TOVANE_TEST_MAIN(TestObject, AppClass)                                         \
    TOVANE_TEST_MAIN_PREPARED(TestObject, AppClass, static_cast<void>(0))

// The same with one more step of preparation before the application object.
// In a suite (several programs in one executable, TOVANE_TEST_SUITE) the
// program registers under its source file's name instead of defining main.
//
// The program's or child case's network work ends with the application object
// (the owners of process-wide network managers delete them then, joining
// their threads); a network thread still running after it fails the program
// (TestSupport::checkedExitStatus).
#define TOVANE_TEST_MAIN_PREPARED(TestObject, AppClass, preparation)                   \
    TOVANE_TEST_ENTRY(TestObject)(int argc, char *argv[])                              \
    {                                                                                  \
        TestSupport::prepareEnvironment();                                             \
        preparation;                                                                   \
        const int status = [&] {                                                       \
            AppClass app(argc, argv);                                                  \
            TestSupport::applicationStarted();                                         \
            int childExit = 0;                                                         \
            if (TestSupport::runRequestedChild(argc, argv, &childExit))                \
                return childExit;                                                      \
            TestObject testObject;                                                     \
            QTEST_SET_MAIN_SOURCE_PATH                                                 \
            return QTest::qExec(&testObject, argc, argv);                              \
        }();                                                                           \
        return TestSupport::checkedExitStatus(status);                                 \
    }                                                                                  \
    TOVANE_TEST_REGISTRATION(TestObject)

#ifdef TOVANE_TEST_SUITE
#define TOVANE_TEST_ENTRY(TestObject) static int tovaneTestProgram_##TestObject
#define TOVANE_TEST_REGISTRATION(TestObject)                                           \
    static const bool tovaneTestProgramRegistered_##TestObject =                       \
        TestSupport::registerTestProgram(__FILE__, tovaneTestProgram_##TestObject);
#else
#define TOVANE_TEST_ENTRY(TestObject) int main
#define TOVANE_TEST_REGISTRATION(TestObject)
#endif
