# Fails when the planted winhttp.dll does not export, under the same name,
# every WinHTTP function that the control program imports: a program then
# takes Wine's stub for the missing one, which aborts when called, and the
# planting tests' control proves nothing. (An i686 DLL exports a __stdcall
# function as Name@bytes unless it is linked with --kill-at.)
#   cmake -DOBJDUMP=<objdump> -DPLANT=<winhttp.dll> -DIMPORTER=<exe> -P check-plant-exports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT OBJDUMP OR NOT PLANT OR NOT IMPORTER)
    message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DPLANT=<dll> -DIMPORTER=<exe> -P check-plant-exports.cmake")
endif()

function(dump_of file out)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} is missing")
    endif()
    execute_process(COMMAND ${OBJDUMP} -p ${file}
        OUTPUT_VARIABLE dump ERROR_VARIABLE dump_error RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} -p ${file} failed: ${dump_error}")
    endif()
    set(${out} "${dump}" PARENT_SCOPE)
endfunction()

# The importer's names from WINHTTP.dll: its import block runs from the
# "DLL Name:" line to the next blank line, one "vma hint name" row each.
dump_of("${IMPORTER}" imports)
if(NOT imports MATCHES "DLL Name: [Ww][Ii][Nn][Hh][Tt][Tt][Pp]\\.[Dd][Ll][Ll][\r\n]+[^\r\n]*Member-Name[^\r\n]*[\r\n]+(([^\r\n]+[\r\n]+)+)")
    message(FATAL_ERROR "${IMPORTER} imports nothing from WINHTTP.dll")
endif()
string(REGEX MATCHALL "[^\r\n]+" rows "${CMAKE_MATCH_1}")
set(imported "")
foreach(row IN LISTS rows)
    if(row MATCHES "^[\t ]*[0-9a-fA-F]+[\t ]+[0-9]+[\t ]+([A-Za-z_][A-Za-z0-9_@]*)")
        list(APPEND imported ${CMAKE_MATCH_1})
    endif()
endforeach()
if(NOT imported)
    message(FATAL_ERROR "${IMPORTER}: no names read from its WINHTTP.dll import block")
endif()

# The plant's export names: the rows of the name pointer table.
dump_of("${PLANT}" exports)
if(NOT exports MATCHES "\\[Ordinal/Name Pointer\\] Table[\r\n]+(([\t ]+\\[[ 0-9]+\\] [^\r\n]+[\r\n]+)+)")
    message(FATAL_ERROR "${PLANT} exports nothing by name")
endif()
string(REGEX MATCHALL "\\] [^\r\n]+" rows "${CMAKE_MATCH_1}")
set(exported "")
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\\] " "" name "${row}")
    list(APPEND exported ${name})
endforeach()

set(missing "")
foreach(name IN LISTS imported)
    if(NOT name IN_LIST exported)
        list(APPEND missing ${name})
    endif()
endforeach()
list(JOIN exported ", " exported_text)
if(missing)
    list(JOIN missing ", " missing_text)
    message(FATAL_ERROR "${PLANT} does not export ${missing_text}, which ${IMPORTER} imports "
        "(it exports: ${exported_text})")
endif()
list(JOIN imported ", " imported_text)
message(STATUS "${PLANT} exports what ${IMPORTER} imports from WinHTTP (${imported_text})")
