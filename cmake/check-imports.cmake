# Fails when an executable imports a DLL that is not one of the system's
# Known DLLs (loaded only from the system folder, whatever lies beside the
# program) or comctl32 (which the manifest redirects to the side-by-side
# version 6). Any other DLL must be loaded at run time from the system folder.
#   cmake -DOBJDUMP=<objdump> -DFILE=<exe> -P check-imports.cmake
# FILE may start with <prefix>/, which stands for the test prefix's folder
# ($WINEPREFIX, known only when the test runs).
cmake_minimum_required(VERSION 3.25)
if(FILE MATCHES "^<prefix>/")
    string(REPLACE "<prefix>" "$ENV{WINEPREFIX}" FILE "${FILE}")
endif()
if(NOT OBJDUMP OR NOT FILE)
    message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DFILE=<exe> -P check-imports.cmake")
endif()

# Known DLLs on every Windows from Vista to 10, plus ntdll (always loaded first).
set(allowed
    advapi32 clbcatq comdlg32 difxapi gdi32 imagehlp kernel32 msctf msvcrt normaliz nsi ntdll
    ole32 oleaut32 psapi rpcrt4 setupapi shell32 shlwapi user32 wldap32 ws2_32
    comctl32)

execute_process(COMMAND ${OBJDUMP} -p ${FILE}
    OUTPUT_VARIABLE dump ERROR_VARIABLE dump_error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${FILE} failed: ${dump_error}")
endif()

# objdump lists the import table's DLLs, not those of a delay-import table:
# a program with one is refused rather than half checked.
if(dump MATCHES "Entry d ([0-9a-fA-F]+) ([0-9a-fA-F]+) Delay Import Directory")
    if(NOT CMAKE_MATCH_2 MATCHES "^0+$")
        message(FATAL_ERROR "${FILE} has a delay-import table, which this check cannot read")
    endif()
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" entries "${dump}")
if(NOT entries)
    message(FATAL_ERROR "${FILE}: no import table found")
endif()
set(names "")
set(refused "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^DLL Name: *" "" name "${entry}")
    string(STRIP "${name}" name)
    list(APPEND names ${name})
    string(TOLOWER "${name}" lower)
    string(REGEX REPLACE "\\.dll$" "" base "${lower}")
    if(NOT base IN_LIST allowed)
        list(APPEND refused ${name})
    endif()
endforeach()

list(JOIN names ", " imported)
if(refused)
    list(JOIN refused ", " refused_text)
    # One unwrapped line to match on; the error below is wrapped by width.
    message(STATUS "refused imports: ${refused_text}")
    message(FATAL_ERROR "${FILE} imports ${refused_text}: not a Known DLL, so a DLL of that name "
        "beside the program would be loaded; load it at run time from the system folder instead "
        "(imports: ${imported})")
endif()
message(STATUS "${FILE}: imports only Known DLLs and comctl32 (${imported})")
