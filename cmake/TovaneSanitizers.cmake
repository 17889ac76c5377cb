# One set of flags for every target, so the test programs catch memory and
# overflow faults; GCC's "undefined" leaves out float-to-integer casts out of
# range, so they are asked for by name.
if(TOVANE_SANITIZERS)
    set(TOVANE_SANITIZER_FLAGS
        -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Clang links its runtime into programs only; as with GCC, every
        # library names the shared runtime, so a library links on its own
        # (--no-undefined) and loads into any of the tree's programs.
        list(APPEND TOVANE_SANITIZER_FLAGS -shared-libsan)
        execute_process(
            COMMAND ${CMAKE_CXX_COMPILER}
                    -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
            OUTPUT_VARIABLE _runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(_runtime_dir "${_runtime}" DIRECTORY)
        add_link_options("LINKER:-rpath,${_runtime_dir}")
        unset(_runtime)
        unset(_runtime_dir)
    endif()
    # TOVANE_ASAN tells code that the sanitizers' allocator and interface are
    # there (GCC also says __SANITIZE_ADDRESS__, Clang 14 does not).
    add_compile_options(${TOVANE_SANITIZER_FLAGS} -DTOVANE_ASAN)
    add_link_options(${TOVANE_SANITIZER_FLAGS})
    # Line tables only: sanitizer reports and a debugger's backtrace keep file
    # and line, while objects and links shrink tenfold.
    # -DTOVANE_DEBUG_INFO=-g brings back variables for a debugging session.
    set(TOVANE_DEBUG_INFO "-g1" CACHE STRING "Debug information of the sanitizer build")
    set(CMAKE_C_FLAGS_DEBUG "${TOVANE_DEBUG_INFO}")
    set(CMAKE_CXX_FLAGS_DEBUG "${TOVANE_DEBUG_INFO}")
endif()

# A program that only hands over to code built elsewhere runs without the
# sanitizers: their allocator and leak check would cover that code alone, at
# twice its processor time. TovaneIMWeb is such a program: every renderer, GPU
# and utility process of the web engine is Chromium's code in QtWebEngine.
function(tovane_without_sanitizers target)
    if(NOT TOVANE_SANITIZERS)
        return()
    endif()
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
        get_target_property(options ${target} ${property})
        if(options)
            list(REMOVE_ITEM options ${TOVANE_SANITIZER_FLAGS} -DTOVANE_ASAN)
            set_target_properties(${target} PROPERTIES ${property} "${options}")
        endif()
    endforeach()
endfunction()

# What every test runs with, whether tools/run-tests or a developer's
# "ctest -R NAME" starts it: the sanitizers' options and their suppressions
# (QtWebEngine and Qt's platform plug-ins keep allocations for the process's
# life), and the web engine's software rendering without its sandbox (CI runs
# as root). Applied to each test by tovane_test_environment(). Freed memory is
# filled, so a read of a deleted object inside a library that is not
# instrumented (Qt) gives garbage and fails loudly instead of passing. Freed
# memory is held back from reuse for the last 32 MB of frees, not ASan's
# default 256 MB: a use after free is still caught well past any test's
# deletes, and a test process no longer maps and faults in fresh pages for
# every allocation (a tenth to a half of a test's CPU, most where it frees most).
# Under a display the offscreen platform opens GLX, which loads Mesa's driver
# (swrast_dri.so) and unloads it before the process ends; a block allocated
# from inside the driver is then a leak in a module no longer loaded, which no
# suppression can name. No offscreen test draws with OpenGL, so the offscreen
# platform goes without GLX.
# The address sanitizer's tracking of loaded modules' thread-local storage
# (intercept_tls_get_addr) is off: with this C library it finds no size for
# such storage, except when the storage starts 16 bytes past a page boundary,
# where it reads the allocator's own chunk header as an older C library's
# header and the leak check then scans from an address made of a thread and a
# stack number ("Tracer caught signal 11" at a test's exit, after every case
# passed). The storage is allocated by the dynamic loader, whose allocations
# the leak check scans as roots anyway.
set(TOVANE_TEST_ENVIRONMENT QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1
    QT_QPA_OFFSCREEN_NO_GLX=1)
if(TOVANE_SANITIZERS)
    set(_supp "${CMAKE_SOURCE_DIR}/tools/sanitizers")
    list(APPEND TOVANE_TEST_ENVIRONMENT
        "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=0:fast_unwind_on_malloc=1:max_free_fill_size=4096:free_fill_byte=190:quarantine_size_mb=32:intercept_tls_get_addr=0:suppressions=${_supp}/asan.supp"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${_supp}/ubsan.supp"
        "LSAN_OPTIONS=suppressions=${_supp}/lsan.supp:print_suppressions=0")
    unset(_supp)
endif()
