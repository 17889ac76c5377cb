# The program's resources: files on disk under bin/Resources beside TovaneIM,
# and compiled-in files under a resource prefix (":/MainWindow/...", one
# generated .qrc per prefix) in the static library tovane_assets
# (Tovane::assets). Everything is made in the build tree at build time; the
# generators read the reviewed tables in data/.

set(TOVANE_RESOURCES_DIR "${CMAKE_BINARY_DIR}/bin/Resources")
set(TOVANE_ASSETS_WORK_DIR "${CMAKE_BINARY_DIR}/assets")
set_property(GLOBAL PROPERTY TOVANE_ASSET_COUNTER 0)

# The generators need Debian's Python with its modules (the python3 on PATH may
# be another one): /usr/bin/python3 first.
find_program(TOVANE_ASSET_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TOVANE_ASSET_PYTHON)
    message(FATAL_ERROR "assets: /usr/bin/python3 is missing: install the Debian package "
                        "python3 (tools/install-deps)")
endif()
foreach(module_package IN ITEMS "PIL:python3-pil" "fontforge:python3-fontforge")
    string(REPLACE ":" ";" module_package "${module_package}")
    list(GET module_package 0 module)
    list(GET module_package 1 package)
    execute_process(COMMAND "${TOVANE_ASSET_PYTHON}" -c "import ${module}"
        RESULT_VARIABLE module_missing OUTPUT_QUIET ERROR_QUIET)
    if(module_missing)
        message(FATAL_ERROR "assets: the Python module ${module} is missing: install the Debian "
                            "package ${package} (tools/install-deps)")
    endif()
endforeach()

# Generated files carry no build time.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TOVANE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    set(TOVANE_SOURCE_DATE_EPOCH 0)
endif()
set(TOVANE_ASSET_ENV "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${TOVANE_SOURCE_DATE_EPOCH}"
    "${TOVANE_ASSET_PYTHON}")

# All resources, on disk and compiled in: TovaneIM and the tests depend on it.
add_custom_target(tovane_resources ALL)

function(_tovane_asset_target out_var)
    get_property(counter GLOBAL PROPERTY TOVANE_ASSET_COUNTER)
    math(EXPR counter "${counter} + 1")
    set_property(GLOBAL PROPERTY TOVANE_ASSET_COUNTER ${counter})
    set(${out_var} tovane_resources_${counter} PARENT_SCOPE)
endfunction()

# tovane_add_assets(FILES <file>... DESTINATION <folder under Resources>
#                   [PREFIX <resource prefix>] [GENERATED_BY <target> [STAMP <file>]])
# Puts files into bin/Resources/<DESTINATION>/ (copied when they change) and,
# with PREFIX, compiles them in under ":<PREFIX>/Resources/<DESTINATION>/<name>".
# GENERATED_BY: the files are already written there by that target's commands
# (the generators); they are only registered. STAMP: a file that target's
# command writes on every run, standing for files it does not declare as
# outputs; what is compiled in is compiled again when it changes.
function(tovane_add_assets)
    cmake_parse_arguments(ARG "" "DESTINATION;PREFIX;GENERATED_BY;STAMP" "FILES" ${ARGN})
    if(NOT ARG_FILES OR NOT DEFINED ARG_DESTINATION)
        message(FATAL_ERROR "tovane_add_assets: FILES and DESTINATION are required")
    endif()
    set(outputs)
    foreach(file IN LISTS ARG_FILES)
        if(ARG_GENERATED_BY)
            set(output "${file}")
            file(RELATIVE_PATH alias "${TOVANE_RESOURCES_DIR}/.." "${output}")
        else()
            get_filename_component(source "${file}" ABSOLUTE)
            get_filename_component(name "${file}" NAME)
            set(output "${TOVANE_RESOURCES_DIR}/${ARG_DESTINATION}/${name}")
            string(REPLACE "//" "/" output "${output}")
            add_custom_command(OUTPUT "${output}"
                COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${source}" "${output}"
                DEPENDS "${source}"
                COMMENT "Resource ${ARG_DESTINATION}/${name}"
                VERBATIM)
            file(RELATIVE_PATH alias "${TOVANE_RESOURCES_DIR}/.." "${output}")
        endif()
        list(APPEND outputs "${output}")
        if(ARG_PREFIX)
            set_property(GLOBAL APPEND PROPERTY TOVANE_ASSET_QRC_PREFIXES "${ARG_PREFIX}")
            set_property(GLOBAL APPEND PROPERTY "TOVANE_ASSET_QRC_${ARG_PREFIX}"
                "<file alias=\"${alias}\">${output}</file>")
            # rcc runs again when a compiled-in file changes (a target name
            # alone only orders the steps).
            if(ARG_STAMP)
                set_property(GLOBAL APPEND PROPERTY "TOVANE_ASSET_QRC_DEPENDS_${ARG_PREFIX}"
                    "${ARG_STAMP}")
            else()
                set_property(GLOBAL APPEND PROPERTY "TOVANE_ASSET_QRC_DEPENDS_${ARG_PREFIX}"
                    "${output}")
            endif()
        endif()
    endforeach()
    if(ARG_GENERATED_BY)
        set(target ${ARG_GENERATED_BY})
    else()
        _tovane_asset_target(target)
        add_custom_target(${target} DEPENDS ${outputs})
    endif()
    add_dependencies(tovane_resources ${target})
    set_property(GLOBAL APPEND PROPERTY TOVANE_ASSET_PRODUCERS ${target})
endfunction()

# Runs once the whole tree is read: one .qrc per prefix, compiled by rcc into
# the static library tovane_assets, whose TovaneAssets::initialise() registers
# them (Q_INIT_RESOURCE).
function(_tovane_finish_assets)
    get_property(prefixes GLOBAL PROPERTY TOVANE_ASSET_QRC_PREFIXES)
    get_property(producers GLOBAL PROPERTY TOVANE_ASSET_PRODUCERS)
    list(REMOVE_DUPLICATES prefixes)
    list(SORT prefixes)
    set(sources "${TOVANE_ASSETS_WORK_DIR}/tovaneassets.h" "${TOVANE_ASSETS_WORK_DIR}/tovaneassets.cpp")
    set(init_calls)
    set(declarations)
    foreach(prefix IN LISTS prefixes)
        string(MAKE_C_IDENTIFIER "tovane${prefix}" name)
        get_property(entries GLOBAL PROPERTY "TOVANE_ASSET_QRC_${prefix}")
        get_property(file_depends GLOBAL PROPERTY "TOVANE_ASSET_QRC_DEPENDS_${prefix}")
        list(REMOVE_DUPLICATES file_depends)
        list(SORT entries)
        list(JOIN entries "\n        " entries)
        set(qrc "${TOVANE_ASSETS_WORK_DIR}/${name}.qrc")
        file(GENERATE OUTPUT "${qrc}" CONTENT
            "<RCC>\n    <qresource prefix=\"${prefix}\">\n        ${entries}\n    </qresource>\n</RCC>\n")
        set(cpp "${TOVANE_ASSETS_WORK_DIR}/qrc_${name}.cpp")
        add_custom_command(OUTPUT "${cpp}"
            COMMAND Qt5::rcc --name ${name} --output "${cpp}" "${qrc}"
            DEPENDS "${qrc}" ${producers} ${file_depends}
            COMMENT "Compiling in the resources under :${prefix}"
            VERBATIM)
        list(APPEND sources "${cpp}")
        string(APPEND init_calls "    Q_INIT_RESOURCE(${name});\n")
    endforeach()
    file(GENERATE OUTPUT "${TOVANE_ASSETS_WORK_DIR}/tovaneassets.h" CONTENT
"#pragma once

// The compiled-in resources (generated by cmake/TovaneAssets.cmake).
namespace TovaneAssets {
// Registers every compiled-in prefix; call once before the first read.
void initialise();
} // namespace TovaneAssets
")
    file(GENERATE OUTPUT "${TOVANE_ASSETS_WORK_DIR}/tovaneassets.cpp" CONTENT
"#include \"tovaneassets.h\"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initialiseTovaneResources()
{
${init_calls}}

void TovaneAssets::initialise()
{
    initialiseTovaneResources();
}
")
    add_library(tovane_assets SHARED ${sources})
    set_target_properties(tovane_assets PROPERTIES DEFINE_SYMBOL ""
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
    add_library(Tovane::assets ALIAS tovane_assets)
    set_source_files_properties(${sources} PROPERTIES SKIP_AUTOGEN ON)
    target_include_directories(tovane_assets PUBLIC "${TOVANE_ASSETS_WORK_DIR}")
    target_link_libraries(tovane_assets PUBLIC Qt5::Core)
    add_dependencies(tovane_assets tovane_resources)
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _tovane_finish_assets)
