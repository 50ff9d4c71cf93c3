# Unpacks the release archive into the test prefix, where a 32-bit program
# is installed on 64-bit Windows, and checks that the programs are there.
#   cmake -DARCHIVE=<zip> -DFOLDER=<folder below drive_c>
#         [-DPLANTED=<folder> -DPLANTED_FROM=<i686 planted folder>] -P unpack-release.cmake
# Run inside tests/wine-session.sh (WINEPREFIX names the prefix). With
# PLANTED, that folder is made afresh with the shipped Kestrava.exe and the
# planted folder's i686 files, for the DLL-planting tests.
cmake_minimum_required(VERSION 3.25)
if(NOT ARCHIVE OR NOT FOLDER)
    message(FATAL_ERROR "usage: cmake -DARCHIVE=<zip> -DFOLDER=<folder below drive_c> -P unpack-release.cmake")
endif()
if(NOT DEFINED ENV{WINEPREFIX} OR NOT EXISTS "$ENV{WINEPREFIX}/drive_c")
    message(FATAL_ERROR "no test prefix: run this inside tests/wine-session.sh")
endif()
if(NOT EXISTS "${ARCHIVE}")
    message(FATAL_ERROR "${ARCHIVE} is missing: ./dev package writes it")
endif()

set(destination "$ENV{WINEPREFIX}/drive_c/${FOLDER}")
file(REMOVE_RECURSE "${destination}")
file(MAKE_DIRECTORY "${destination}")
file(ARCHIVE_EXTRACT INPUT "${ARCHIVE}" DESTINATION "${destination}")
foreach(program Kestrava.exe kestravac.exe)
    if(NOT EXISTS "${destination}/${program}")
        message(FATAL_ERROR "${ARCHIVE} holds no ${program}")
    endif()
endforeach()
file(GLOB unpacked RELATIVE "${destination}" "${destination}/*")
message(STATUS "unpacked ${ARCHIVE} into ${destination}: ${unpacked}")

if(PLANTED)
    file(REMOVE_RECURSE "${PLANTED}")
    file(MAKE_DIRECTORY "${PLANTED}")
    file(COPY "${destination}/Kestrava.exe" DESTINATION "${PLANTED}")
    foreach(planted winhttp.dll naive_winhttp_user.exe restricted_loader.exe)
        if(NOT EXISTS "${PLANTED_FROM}/${planted}")
            message(FATAL_ERROR "${PLANTED_FROM}/${planted} is missing: build the preset win32-tests")
        endif()
        file(COPY "${PLANTED_FROM}/${planted}" DESTINATION "${PLANTED}")
    endforeach()
    message(STATUS "planted folder ${PLANTED}: the shipped Kestrava.exe, the i686 plant and its controls")
endif()
