# ccache as compiler launcher.
find_program(TOVANE_CCACHE ccache)
if(TOVANE_CCACHE)
    set(_tovane_launcher
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime,system_headers"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        ${TOVANE_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_tovane_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_tovane_launcher})
    message(STATUS "ccache: ${TOVANE_CCACHE}")
endif()

# The linker, chosen here only: mold, else lld, else the toolchain's default.
# The sanitizer build links a hundred programs; mold and lld do it in a
# fraction of ld.bfd's time.
find_program(TOVANE_MOLD mold)
find_program(TOVANE_LLD ld.lld)
if(TOVANE_MOLD)
    add_link_options(-fuse-ld=mold)
    message(STATUS "linker: ${TOVANE_MOLD}")
elseif(TOVANE_LLD)
    add_link_options(-fuse-ld=lld)
    message(STATUS "linker: ${TOVANE_LLD}")
endif()

# Batches of sources compiled as one translation unit. Names private to a
# source (static functions, anonymous namespaces) must then differ within a
# module; TOVANE_UNITY_BUILD=OFF builds file by file.
option(TOVANE_UNITY_BUILD "Compile each target's sources in batches" ON)
set(TOVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of the unity build")
