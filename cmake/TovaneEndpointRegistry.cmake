# The endpoint registry is generated at build time from the reviewed tables in
# data/registry and one host profile; the generated sources live in the build
# tree only.

set(TOVANE_REGISTRY_DATA_DIR "${CMAKE_SOURCE_DIR}/data/registry")
set(TOVANE_REGISTRY_GENERATOR "${CMAKE_SOURCE_DIR}/tools/gen-registry")

# tovane_generate_endpoint_registry(<out_var> PROFILE <file> OUTPUT_DIR <dir>)
# Sets <out_var> to the generated sources (endpointregistry.h and
# endpointregistrydata.cpp in OUTPUT_DIR), rebuilt whenever the generator, a
# table or the profile changes. Add them to a target in the same directory and
# put OUTPUT_DIR on its include path.
function(tovane_generate_endpoint_registry out_var)
    cmake_parse_arguments(ARG "" "PROFILE;OUTPUT_DIR" "" ${ARGN})
    get_filename_component(profile "${ARG_PROFILE}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    if(NOT EXISTS "${profile}")
        message(FATAL_ERROR "endpoint registry: no host profile at ${profile}")
    endif()
    set(outputs "${ARG_OUTPUT_DIR}/endpointregistry.h" "${ARG_OUTPUT_DIR}/endpointregistrydata.cpp")
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND Python3::Interpreter "${TOVANE_REGISTRY_GENERATOR}"
                --data-dir "${TOVANE_REGISTRY_DATA_DIR}"
                --profile "${profile}"
                --output-dir "${ARG_OUTPUT_DIR}"
        DEPENDS
            "${TOVANE_REGISTRY_GENERATOR}"
            "${TOVANE_REGISTRY_DATA_DIR}/endpoints.tsv"
            "${TOVANE_REGISTRY_DATA_DIR}/host-roles.tsv"
            "${TOVANE_REGISTRY_DATA_DIR}/live-api.tsv"
            "${profile}"
        COMMENT "Generating the endpoint registry from ${ARG_PROFILE}"
        VERBATIM)
    # Kept out of unity batches: a program may link its own registry in place of
    # the library's, which works only while the registry is an object of its own.
    set_source_files_properties(${outputs} PROPERTIES SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON)
    set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
