# The shipped Windows programs carry only the code they run. Everything here
# applies to every target of a Windows Release build, so that each program
# of the release (Kestrava.exe and the others) gets it from this one place.
#
#   - each function in a section of its own, unused ones dropped at link;
#   - no exceptions and no unwind tables: nothing in the programs throws or
#     catches (cmake/lean/no_exception_runtime.cpp turns the standard
#     library's reports of errors into the abort they would end in anyway);
#   - std::string's members compiled with the program instead of linked from
#     the library's precompiled copy (cmake/lean/string_instantiation.h).
#
# Data sections stay whole: MinGW's linker script has no place for
# .bss.<name> sections and would store a large zero-filled buffer in the
# file. After the link, the size of each section is printed, and the
# release checks (cmake/ReleaseChecks.cmake) hold each i686 program to its
# size budget and keep the exception runtime out.
if(NOT WIN32)
    return()
endif()

set(KESTRAVA_LEAN $<CONFIG:Release>)
add_compile_options(
    $<${KESTRAVA_LEAN}:-ffunction-sections>
    $<${KESTRAVA_LEAN}:-fno-asynchronous-unwind-tables>
    $<${KESTRAVA_LEAN}:-fno-unwind-tables>
    $<$<AND:${KESTRAVA_LEAN},$<COMPILE_LANGUAGE:CXX>>:-fno-exceptions>
    "$<$<AND:${KESTRAVA_LEAN},$<COMPILE_LANGUAGE:CXX>>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/lean/string_instantiation.h>")
add_link_options($<${KESTRAVA_LEAN}:-Wl,--gc-sections>)

add_library(kestrava_no_exception_runtime STATIC ${CMAKE_CURRENT_LIST_DIR}/lean/no_exception_runtime.cpp)
# Every program, and nothing else, links it; but not the test programs of an
# i686 Release test build (property KESTRAVA_STANDARD_RUNTIME), whose
# threads need the standard library's own error reports.
link_libraries($<$<AND:${KESTRAVA_LEAN},$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:KESTRAVA_STANDARD_RUNTIME>>>>:kestrava_no_exception_runtime>)

# kestrava_optimise_for_size(<target>...): in a Windows Release build, the
# targets' code is optimised for size rather than speed, and once more at
# the link, across all of it (link-time optimisation: what a program does
# not call is dropped and what it calls once is inlined, across files and
# libraries). For code that runs once per start, command or click, whose
# time goes to the system calls it makes, not to its own instructions; the
# painting code stays at -O3, compiled as usual.
#   - Every target of one program's size-optimised code must be in the
#     list: in an i686 link, an object compiled without link-time
#     optimisation that instantiates the same template as one compiled with
#     it makes the link fail with "multiple definition" (the shade code,
#     at -O3 without it, shares no instantiation with the rest today).
#   - -fno-declone-ctor-dtor: with -Os, GCC 12 makes constructors and
#     destructors one body with aliases, which its link-time optimisation
#     for Windows cannot resolve ("internal compiler error: in
#     binds_to_current_def_p").
# KESTRAVA_LINK_TIME_OPTIMISATION=OFF leaves the link-time optimisation
# out, for a map that names each file's share (./dev sizes in such a build).
option(KESTRAVA_LINK_TIME_OPTIMISATION "Optimise the size-optimised code again at the link" ON)
function(kestrava_optimise_for_size)
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            target_compile_options(${target} PRIVATE $<${KESTRAVA_LEAN}:-Os> $<${KESTRAVA_LEAN}:-fno-declone-ctor-dtor>)
            set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ${KESTRAVA_LINK_TIME_OPTIMISATION})
        endif()
    endforeach()
endfunction()
