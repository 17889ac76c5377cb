# cmake -DPROGRAM=<test program> [-DPROGRAM_ARGUMENTS=<a,b>] -DLISTED=<f,g:tag,...>
#       -P TovaneListedFunctions.cmake
# Fails when the program has a test function that LISTED does not name (its
# test entries would never run it), or when LISTED names a data tag that its
# function does not have (QtTest skips such a run and passes). LISTED holds the
# entries' arguments, "function" or "function:tag". Run by CTest as
# "<entry>_listed" (tovane_check_listed_test_functions).
cmake_minimum_required(VERSION 3.16)

string(REPLACE "," ";" program_arguments "${PROGRAM_ARGUMENTS}")
string(REPLACE "," ";" listed "${LISTED}")

function(_ask_program option out_var)
    execute_process(COMMAND "${PROGRAM}" ${program_arguments} ${option}
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${PROGRAM_ARGUMENTS} ${option} failed (${result}):\n"
            "${output}${errors}")
    endif()
    string(REPLACE ";" "\\;" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

_ask_program(-functions lines)
set(functions "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
        list(APPEND functions ${CMAKE_MATCH_1})
    endif()
endforeach()
if(NOT functions)
    message(FATAL_ERROR "${PROGRAM} ${PROGRAM_ARGUMENTS} listed no test functions")
endif()

set(named "")
set(tagged "")
foreach(entry IN LISTS listed)
    if(entry MATCHES "^([^:]+):(.+)$")
        list(APPEND named ${CMAKE_MATCH_1})
        list(APPEND tagged "${entry}")
    else()
        list(APPEND named ${entry})
    endif()
endforeach()

set(problems "")
foreach(test_function IN LISTS functions)
    if(NOT test_function IN_LIST named)
        string(APPEND problems "  ${test_function}: no test entry names it\n")
    endif()
endforeach()

if(tagged)
    # "<class> <function> <tag>" per data row ("__global__" rows for global data).
    _ask_program(-datatags tag_lines)
    foreach(entry IN LISTS tagged)
        string(FIND "${entry}" ":" colon)
        string(SUBSTRING "${entry}" 0 ${colon} test_function)
        math(EXPR tag_start "${colon} + 1")
        string(SUBSTRING "${entry}" ${tag_start} -1 tag)
        set(found FALSE)
        foreach(line IN LISTS tag_lines)
            string(FIND "${line}" " ${test_function} ${tag}" at REVERSE)
            string(LENGTH "${line}" line_length)
            string(LENGTH " ${test_function} ${tag}" suffix_length)
            math(EXPR expected "${line_length} - ${suffix_length}")
            if(at GREATER -1 AND at EQUAL expected)
                set(found TRUE)
                break()
            endif()
        endforeach()
        if(NOT found)
            string(APPEND problems "  ${entry}: the function has no such data tag\n")
        endif()
    endforeach()
endif()

if(problems)
    message(FATAL_ERROR "${PROGRAM} ${PROGRAM_ARGUMENTS}: its test entries' function lists "
        "(ARGS in the program's CMakeLists.txt) leave out or misname:\n${problems}")
endif()
list(LENGTH functions count)
message(STATUS "${count} test functions, each named by a test entry")
