# ccache as compiler launcher, with the sloppiness that lets it cache
# builds that use the shared precompiled header.
find_program(TOVANE_CCACHE ccache)
if(TOVANE_CCACHE)
    set(_tovane_launcher
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,system_headers"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        ${TOVANE_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_tovane_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_tovane_launcher})
    message(STATUS "ccache: ${TOVANE_CCACHE}")
endif()
