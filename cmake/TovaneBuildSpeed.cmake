# ccache as compiler launcher, with objects that do not depend on where the
# tree is checked out: a fresh clone of a commit already built elsewhere on the
# machine (CI's clone, a worktree) finds every unchanged batch in the cache.
#  - CCACHE_BASEDIR turns the absolute paths of the command line into paths
#    relative to the build folder;
#  - the unity batches include their sources by absolute path, so their text
#    differs per clone and only the preprocessed output can match: the paths
#    compiled into the objects (__FILE__, debug line tables) are written
#    relative to the tree's root, and the working folder is left out of the
#    hash (CCACHE_NOHASHDIR), which the relative paths make safe.
find_program(TOVANE_CCACHE ccache)
if(TOVANE_CCACHE)
    set(_tovane_launcher
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime,system_headers"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        "CCACHE_NOHASHDIR=1"
        ${TOVANE_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_tovane_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_tovane_launcher})
    message(STATUS "ccache: ${TOVANE_CCACHE}")
endif()
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")

# The linker, chosen here only: lld, else mold, else the toolchain's default.
# The sanitizer build links a hundred programs; lld and mold do it in a
# fraction of ld.bfd's time. Debian's mold 1.10 can start the read-only-after-
# relocation range at a small thread-local section placed before the first
# writable segment, on a page nothing maps: the loader's mprotect then fails
# and the program does not start ("cannot apply additional memory protection
# after relocation"), so lld comes first.
find_program(TOVANE_LLD ld.lld)
find_program(TOVANE_MOLD mold)
if(TOVANE_LLD)
    add_link_options(-fuse-ld=lld)
    message(STATUS "linker: ${TOVANE_LLD}")
elseif(TOVANE_MOLD)
    add_link_options(-fuse-ld=mold)
    message(STATUS "linker: ${TOVANE_MOLD}")
endif()

# Batches of sources compiled as one translation unit. Names private to a
# source (static functions, anonymous namespaces) must then differ within a
# module; TOVANE_UNITY_BUILD=OFF builds file by file.
option(TOVANE_UNITY_BUILD "Compile each target's sources in batches" ON)
set(TOVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of the unity build")

# Qt's test library names the build folder in every test's compilation (for
# QFINDTESTDATA, which no test uses); without it a test compiles the same in
# every clone. Called once Qt5::Test is found.
function(tovane_drop_testcase_builddir)
    get_target_property(definitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
    set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definitions}")
endfunction()

function(_tovane_targets_below directory out_var)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _tovane_targets_below("${subdirectory}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# Tests, tools and benchmarks are told where files of the tree are through
# definitions such as SAMPLE_REPLIES="<source>/tests/...". An absolute path
# would make each clone compile them differently, so every such path (in the
# source tree, in the build folder, a target's file or folder) is rewritten as a
# path relative to the build folder, which the program resolves at run time
# with TestPaths::inBuildTree (tests/support/testpaths.h). Called once, after
# every target is defined.
function(tovane_relocate_path_definitions)
    _tovane_targets_below("${CMAKE_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(folder ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${folder}")
        if(NOT folder MATCHES "^(tests|tools|bench)(/|$)")
            continue()
        endif()
        foreach(property COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
            get_target_property(definitions ${target} ${property})
            if(NOT definitions)
                continue()
            endif()
            set(relocated "")
            set(changed FALSE)
            foreach(definition IN LISTS definitions)
                if(definition MATCHES "^([A-Za-z_0-9]+)=\"(.*)\"$")
                    set(name "${CMAKE_MATCH_1}")
                    set(value "${CMAKE_MATCH_2}")
                    if(value MATCHES "^\\$<TARGET_FILE(_DIR)?:[^>]+>$")
                        set(definition
                            "${name}=\"$<PATH:RELATIVE_PATH,${value},${CMAKE_BINARY_DIR}>\"")
                        set(changed TRUE)
                    elseif(value STREQUAL CMAKE_SOURCE_DIR OR value STREQUAL CMAKE_BINARY_DIR
                           OR value MATCHES "^${CMAKE_SOURCE_DIR}/"
                           OR value MATCHES "^${CMAKE_BINARY_DIR}/")
                        file(RELATIVE_PATH value "${CMAKE_BINARY_DIR}" "${value}")
                        set(definition "${name}=\"${value}\"")
                        set(changed TRUE)
                    endif()
                endif()
                list(APPEND relocated "${definition}")
            endforeach()
            if(changed)
                set_target_properties(${target} PROPERTIES ${property} "${relocated}")
                if(property STREQUAL "COMPILE_DEFINITIONS")
                    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
                else()
                    target_include_directories(${target} INTERFACE
                        "${CMAKE_SOURCE_DIR}/tests/support")
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()
