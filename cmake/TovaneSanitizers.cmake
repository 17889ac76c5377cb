# One set of flags for every target, so the shared precompiled header can be
# reused everywhere and the test programs catch memory and overflow faults.
if(TOVANE_SANITIZERS)
    set(TOVANE_SANITIZER_FLAGS
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${TOVANE_SANITIZER_FLAGS})
    add_link_options(${TOVANE_SANITIZER_FLAGS})
endif()
