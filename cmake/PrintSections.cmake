# cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -P PrintSections.cmake
# Prints each section of a PE file with its size in bytes, then the file's
# size with and without its resources (.rsrc).
execute_process(COMMAND ${OBJDUMP} -h ${PROGRAM} OUTPUT_VARIABLE table RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump -h ${PROGRAM} failed")
endif()
file(SIZE ${PROGRAM} fileSize)
get_filename_component(name ${PROGRAM} NAME)
set(lines "${name} sections (bytes):")
set(resources 0)
string(REPLACE "\n" ";" rows "${table}")
foreach(row IN LISTS rows)
    # "  0 .text         0000d2a8  00401000  00401000  00000600  2**4"
    if(row MATCHES "^ *[0-9]+ +([^ ]+) +([0-9a-fA-F]+) ")
        set(section ${CMAKE_MATCH_1})
        math(EXPR bytes "0x${CMAKE_MATCH_2}")
        string(APPEND lines "\n  ${section}\t${bytes}")
        if(section STREQUAL ".rsrc")
            set(resources ${bytes})
        endif()
    endif()
endforeach()
math(EXPR withoutResources "${fileSize} - ${resources}")
string(APPEND lines "\n  file ${fileSize}, without .rsrc ${withoutResources}")
message(STATUS "${lines}")

# The lean release links no exception runtime; its terminate handler's
# message shows when something pulled it back in (a function-local static
# with a thread-safe guard, a library member built with exceptions).
file(STRINGS ${PROGRAM} terminateMessage LIMIT_COUNT 1 REGEX "terminate called after throwing")
if(terminateMessage AND LEAN)
    message(WARNING "${name} links the C++ exception runtime (about 80 KB); see cmake/CodeSize.cmake")
endif()
