#pragma once

#include "qcefview/ccefmanager.h"
#include "testmain.h"

// Entry point of a web test program: the test bed's, with the embedded
// browser's preparation before the QApplication exists, as TovaneIM does it.
#define TOVANE_WEB_TEST_MAIN(TestObject)                                                           \
    TOVANE_TEST_MAIN_PREPARED(TestObject, QApplication, CCefManager::prepareApplication())
