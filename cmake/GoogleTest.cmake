# GoogleTest: Debian's libgtest-dev natively; for MinGW, Debian's googletest
# sources compiled with the cross compiler.
include(GoogleTest)
if(WIN32)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest_main)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gtest_main ALIAS gtest_main)
        add_library(GTest::gmock ALIAS gmock)
    endif()
else()
    find_package(GTest REQUIRED)
endif()

# The schema check of kestravac's JSON (tests/schemas/json_documents.h): the
# command a test program that hands documents runs under, in front of the
# emulator where there is one. Debian's own interpreter, for Debian's
# python3-jsonschema.
find_program(KESTRAVA_DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(KESTRAVA_DEBIAN_PYTHON3)
    set(KESTRAVA_JSON_SCHEMA_CHECK ${KESTRAVA_DEBIAN_PYTHON3})
else()
    message(WARNING "/usr/bin/python3 not found: the tests that check kestravac's JSON will fail until it is installed")
    set(KESTRAVA_JSON_SCHEMA_CHECK ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/python3_missing.cmake --)
endif()
list(APPEND KESTRAVA_JSON_SCHEMA_CHECK
    ${PROJECT_SOURCE_DIR}/tests/schemas/run_with_schema_check.py ${PROJECT_SOURCE_DIR}/fleet/schemas)

# kestrava_add_gtest(<name> SOURCES ... LIBS ... [LOCK <resource>] [LABELS <label>]
#                    [SERIAL] [JSON_DOCUMENTS])
# Builds a test program and registers its cases with CTest. Windows test
# programs are listed and run through wine64 (CMAKE_CROSSCOMPILING_EMULATOR).
# LOCK serialises tests that share something of the machine: wine_machine for
# those that change the registry and service state or use the screen. SERIAL
# runs each case with no other test at all: for a case that changes what
# every program started meanwhile would get (the screen's DPI).
# One label, which chooses the preset: e2e for end-to-end tests (preset
# win64-e2e, no retry); e2e-screen-retry only for those whose flaky part is
# real pointer and keyboard input on the shared X server (preset
# win64-e2e-screen, one retry). A test without it gets no retry: never give
# it to a test of the change lock, of changes that meet, or of a worker
# racing a window. JSON_DOCUMENTS: the program hands kestravac's JSON to the
# schema check, so each case runs under it.
function(kestrava_add_gtest name)
    cmake_parse_arguments(ARG "SERIAL;JSON_DOCUMENTS" "LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES KESTRAVA_STANDARD_RUNTIME ON)
    kestrava_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    set(props "")
    # gtest_discover_tests passes its properties through its discovery
    # script as one flat list, where a second label would be read as a
    # property name.
    list(LENGTH ARG_LABELS labelCount)
    if(labelCount GREATER 1)
        message(FATAL_ERROR "kestrava_add_gtest(${name}): one label only, not ${ARG_LABELS}")
    endif()
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    if(ARG_LOCK)
        list(APPEND props RESOURCE_LOCK ${ARG_LOCK})
    endif()
    if(ARG_SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    if(ARG_JSON_DOCUMENTS)
        target_link_libraries(${name} PRIVATE kestrava_json_documents)
        set_target_properties(${name} PROPERTIES
            CROSSCOMPILING_EMULATOR "${KESTRAVA_JSON_SCHEMA_CHECK};${CMAKE_CROSSCOMPILING_EMULATOR}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES ${props})
endfunction()
