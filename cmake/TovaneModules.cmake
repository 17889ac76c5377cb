# The three ways a target joins the project: a module's shared library, a
# QtTest program registered with CTest, and a benchmark with a smoke run.

set(TOVANE_TEST_LABELS unit gui web xvfb net sdk slow)

function(_tovane_common_target_setup target)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    # Sources are compiled in batches (unity build): most of a small source's
    # cost is parsing the headers it shares with its neighbours.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${TOVANE_UNITY_BUILD}
        UNITY_BUILD_BATCH_SIZE ${TOVANE_UNITY_BATCH_SIZE})
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# tovane_add_module(<name> SOURCES ... [DEPENDS <modules>...] [LIBS <libraries>...])
# Makes the shared library tovane_<name> (alias Tovane::<name>). Its source
# directory is its include root, reachable only through linking it, so a module
# can include exactly the modules listed in DEPENDS and nothing above them.
# Shared, so the program, its plug-ins and the three hundred test and benchmark
# programs hold one copy of a module's code (static copies made a sanitizer
# build folder of 15 GB) and a module's singletons are the same in all of them.
function(tovane_add_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "tovane_add_module(${name}): SOURCES is required")
    endif()
    set(target tovane_${name})
    add_library(${target} SHARED ${ARG_SOURCES})
    add_library(Tovane::${name} ALIAS ${target})
    _tovane_common_target_setup(${target})
    # Everything is exported by default; no <target>_EXPORTS macro is needed,
    # and without it a module compiles as it did when static (ccache keeps hitting).
    set_target_properties(${target} PROPERTIES DEFINE_SYMBOL ""
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(dep IN LISTS ARG_DEPENDS)
        target_link_libraries(${target} PUBLIC tovane_${dep})
    endforeach()
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# tovane_test_environment(<test>...)
# Gives registered tests the environment every test runs with
# (TOVANE_TEST_ENVIRONMENT), ahead of their own variables.
function(tovane_test_environment)
    foreach(test IN LISTS ARGN)
        get_test_property(${test} ENVIRONMENT own)
        if(NOT own)
            set(own "")
        endif()
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${TOVANE_TEST_ENVIRONMENT};${own}")
    endforeach()
endfunction()

# Adds a test program's sources and libraries to the suite executable, made on
# first use; returns the name the program registers under.
function(_tovane_add_to_suite suite sources libraries out_program)
    if(NOT TARGET ${suite})
        add_executable(${suite} "${CMAKE_SOURCE_DIR}/tests/support/testsuitemain.cpp")
        _tovane_common_target_setup(${suite})
        target_compile_definitions(${suite} PRIVATE TOVANE_TEST_SUITE)
        target_link_libraries(${suite} PRIVATE tovane_testsupport)
    endif()
    target_sources(${suite} PRIVATE ${sources})
    target_link_libraries(${suite} PRIVATE ${libraries})
    set(program "")
    foreach(source IN LISTS sources)
        get_filename_component(file_name "${source}" NAME)
        if(file_name MATCHES "^tst_(.+)\\.cpp$")
            set(program ${CMAKE_MATCH_1})
            break()
        endif()
    endforeach()
    if(NOT program)
        message(FATAL_ERROR "suite ${suite}: no tst_*.cpp source in ${sources}")
    endif()
    set(${out_program} ${program} PARENT_SCOPE)
endfunction()

# tovane_add_test(<name> [TARGET <existing test program>] [SUITE <suite>] [SOURCES ...]
#                 [LIBS ...] LABELS <label>... [ENVIRONMENT VAR=value...] [ARGS ...]
#                 [TIMEOUT s])
# Builds a QtTest program from SOURCES (linked with the test support library)
# and registers it with CTest. TARGET registers an already built program once
# more under another name, for instance with other labels.
# SUITE links the program into the executable <suite> with the other programs
# of its area (TestSupport::runSelectedTestProgram): their sources are compiled
# in shared batches and linked once, and CTest runs "<suite> <program> ARGS",
# the program named after its tst_*.cpp source. TARGET may name such a program.
function(tovane_add_test name)
    cmake_parse_arguments(ARG "" "TARGET;SUITE;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;ARGS"
        ${ARGN})
    if(NOT ARG_LABELS)
        message(FATAL_ERROR "tovane_add_test(${name}): LABELS is required (${TOVANE_TEST_LABELS})")
    endif()
    foreach(label IN LISTS ARG_LABELS)
        if(NOT label IN_LIST TOVANE_TEST_LABELS)
            message(FATAL_ERROR "tovane_add_test(${name}): unknown label '${label}'")
        endif()
    endforeach()

    set(command "")
    if(ARG_TARGET)
        get_property(command GLOBAL PROPERTY TOVANE_TEST_COMMAND_${ARG_TARGET})
        if(NOT command)
            set(command ${ARG_TARGET})
        endif()
    elseif(ARG_SUITE)
        _tovane_add_to_suite(${ARG_SUITE} "${ARG_SOURCES}" "${ARG_LIBS}" program)
        set(command ${ARG_SUITE} ${program})
        set_property(GLOBAL PROPERTY TOVANE_TEST_COMMAND_${name} ${command})
    else()
        add_executable(${name} ${ARG_SOURCES})
        _tovane_common_target_setup(${name})
        target_link_libraries(${name} PRIVATE tovane_testsupport ${ARG_LIBS})
        set(command ${name})
        set_property(GLOBAL PROPERTY TOVANE_TEST_COMMAND_${name} ${command})
    endif()
    _tovane_note_test_functions(${name} "${command}" "${ARG_ARGS}")

    add_test(NAME ${name} COMMAND ${command} ${ARG_ARGS})
    set(env ${ARG_ENVIRONMENT})
    if(NOT "xvfb" IN_LIST ARG_LABELS)
        list(APPEND env QT_QPA_PLATFORM=offscreen)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABELS}" ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
    tovane_test_environment(${name})
endfunction()

# Notes which functions of a test program an entry runs: all of them, or the
# ones its arguments name ("function" or "function:tag"; an argument starting
# with "-" is an option of QtTest's and names none).
function(_tovane_note_test_functions name command arguments)
    string(REPLACE ";" "." program "${command}")
    get_property(programs GLOBAL PROPERTY TOVANE_TEST_PROGRAMS)
    if(NOT program IN_LIST programs)
        set_property(GLOBAL APPEND PROPERTY TOVANE_TEST_PROGRAMS ${program})
        set_property(GLOBAL PROPERTY TOVANE_TEST_PROGRAM_COMMAND_${program} ${command})
        set_property(GLOBAL PROPERTY TOVANE_TEST_PROGRAM_FIRST_${program} ${name})
    endif()
    set(functions "")
    foreach(argument IN LISTS arguments)
        if(NOT argument MATCHES "^-")
            list(APPEND functions ${argument})
        endif()
    endforeach()
    if(functions)
        set_property(GLOBAL APPEND PROPERTY TOVANE_TEST_PROGRAM_LISTED_${program} ${functions})
    else()
        set_property(GLOBAL PROPERTY TOVANE_TEST_PROGRAM_RUNS_ALL_${program} TRUE)
    endif()
endfunction()

# A function added to a program whose entries name their functions runs only
# once an entry names it. For every such program a test "<first entry>_listed"
# (cmake/TovaneListedFunctions.cmake) asks the program for its functions and
# fails on any that no entry names, and on a named data tag the function does
# not have (QtTest skips those and passes). Called once, after every test is
# registered.
function(tovane_check_listed_test_functions)
    get_property(programs GLOBAL PROPERTY TOVANE_TEST_PROGRAMS)
    foreach(program IN LISTS programs)
        get_property(runs_all GLOBAL PROPERTY TOVANE_TEST_PROGRAM_RUNS_ALL_${program})
        if(runs_all)
            continue()
        endif()
        get_property(command GLOBAL PROPERTY TOVANE_TEST_PROGRAM_COMMAND_${program})
        get_property(first GLOBAL PROPERTY TOVANE_TEST_PROGRAM_FIRST_${program})
        get_property(listed GLOBAL PROPERTY TOVANE_TEST_PROGRAM_LISTED_${program})
        list(POP_FRONT command executable)
        string(REPLACE ";" "," listed "${listed}")
        string(REPLACE ";" "," program_arguments "${command}")
        set(test ${first}_listed)
        add_test(NAME ${test} COMMAND ${CMAKE_COMMAND}
            "-DPROGRAM=$<TARGET_FILE:${executable}>" "-DPROGRAM_ARGUMENTS=${program_arguments}"
            "-DLISTED=${listed}" -P "${CMAKE_SOURCE_DIR}/cmake/TovaneListedFunctions.cmake")
        set_tests_properties(${test} PROPERTIES LABELS unit TIMEOUT 120
            ENVIRONMENT QT_QPA_PLATFORM=offscreen)
        tovane_test_environment(${test})
    endforeach()
endfunction()

# tovane_add_benchmark(<name> SOURCES ... [LIBS ...] [GOOGLE] [SMOKE_ARGS ...])
# Builds bench_<name>. GOOGLE links Google Benchmark (with its main); without it
# the program is a plain timed one. Either way a brief smoke run is registered
# with CTest so the benchmark keeps building and running.
function(tovane_add_benchmark name)
    cmake_parse_arguments(ARG "GOOGLE" "" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
    set(exe bench_${name})
    add_executable(${exe} ${ARG_SOURCES})
    _tovane_common_target_setup(${exe})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS})
    if(ARG_GOOGLE)
        find_package(benchmark REQUIRED)
        target_link_libraries(${exe} PRIVATE benchmark::benchmark_main)
        if(NOT ARG_SMOKE_ARGS)
            set(ARG_SMOKE_ARGS --benchmark_min_time=0.001)
        endif()
    elseif(NOT ARG_SMOKE_ARGS)
        set(ARG_SMOKE_ARGS --smoke)
    endif()
    # tools/run-benchmarks builds them all through this one target.
    if(NOT TARGET benchmarks)
        add_custom_target(benchmarks)
    endif()
    add_dependencies(benchmarks ${exe})
    add_test(NAME ${exe}_smoke COMMAND ${exe} ${ARG_SMOKE_ARGS})
    set_tests_properties(${exe}_smoke PROPERTIES
        LABELS unit ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)
    tovane_test_environment(${exe}_smoke)
endfunction()

# True in `out_var` when `target` links QtWebEngine, itself or through the
# libraries it links (ours privately too: their code loads the engine all
# the same).
function(_tovane_links_web_engine target out_var)
    set(pending ${target})
    set(seen "")
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current MATCHES "^Qt5::WebEngine")
            set(${out_var} TRUE PARENT_SCOPE)
            return()
        endif()
        if(NOT TARGET ${current})
            continue()
        endif()
        set(properties INTERFACE_LINK_LIBRARIES)
        get_target_property(imported ${current} IMPORTED)
        if(NOT imported)
            list(APPEND properties LINK_LIBRARIES)
        endif()
        foreach(property IN LISTS properties)
            get_target_property(libraries ${current} ${property})
            if(NOT libraries)
                continue()
            endif()
            foreach(library IN LISTS libraries)
                # Links made from another folder come between "::@" markers.
                if(library MATCHES "^\\$<LINK_ONLY:(.+)>$")
                    set(library "${CMAKE_MATCH_1}")
                endif()
                if(library MATCHES "^::@" OR library MATCHES "^\\$<")
                    continue()
                endif()
                list(APPEND pending ${library})
            endforeach()
        endforeach()
    endwhile()
    set(${out_var} FALSE PARENT_SCOPE)
endfunction()

# The embedded browser aborts a program that starts it without its
# sub-process beside it, so every program that links QtWebEngine depends on
# TovaneIMWeb: building one such test alone builds the sub-process too.
# Called once, after every target is defined.
function(tovane_web_programs_need_subprocess)
    _tovane_targets_below("${CMAKE_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "EXECUTABLE" OR target STREQUAL "TovaneIMWeb")
            continue()
        endif()
        _tovane_links_web_engine(${target} links)
        if(links)
            add_dependencies(${target} TovaneIMWeb)
        endif()
    endforeach()
endfunction()
