# One set of flags for every target, so the test programs catch memory and
# overflow faults.
if(TOVANE_SANITIZERS)
    set(TOVANE_SANITIZER_FLAGS
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${TOVANE_SANITIZER_FLAGS})
    add_link_options(${TOVANE_SANITIZER_FLAGS})
    # Line tables only: sanitizer reports and a debugger's backtrace keep file
    # and line, while objects and links shrink tenfold.
    # -DTOVANE_DEBUG_INFO=-g brings back variables for a debugging session.
    set(TOVANE_DEBUG_INFO "-g1" CACHE STRING "Debug information of the sanitizer build")
    set(CMAKE_C_FLAGS_DEBUG "${TOVANE_DEBUG_INFO}")
    set(CMAKE_CXX_FLAGS_DEBUG "${TOVANE_DEBUG_INFO}")
endif()
