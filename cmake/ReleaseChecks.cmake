# kestrava_release_checks(<program>...): the checks of the shipped programs
# that read the built files on this machine (no Wine), registered in every
# Windows build (label release):
#   ReleaseVersion.<program>     the version resource and manifest state the
#                                project version; Kestrava's About box shows it;
#   ReleaseVectorCode.<program>  (i686) no SSE or wider instruction outside
#                                the grain engines, which are chosen at run
#                                time; kestravac has none at all;
#   ReleaseRuntime.<program>     (i686 Release) the linker took nothing of
#                                the C++ exception runtime or the unwinder;
#   ReleaseSize.<program>        (i686) the program without its resources is
#                                within its budget (below);
#   ReleaseSigning.Verifies      (i686) the programs signed with a throwaway
#                                certificate verify against it, and the
#                                archive's SHA256SUMS.txt matches its files;
#                                so does the bill of materials' detached
#                                signature;
#   ReleaseSbom.CatchesFaults    (i686) the bill of materials written from
#                                the maps passes its check (schema, every
#                                linked toolchain file, hashes), and the
#                                check fails for a component taken out or a
#                                library linked in addition; the writer
#                                refuses a library whose terms are not
#                                declared (./dev package runs the check on
#                                the real release).
# Each program's link writes a map (<program>.map beside it) that tells the
# checks which object file each piece of code came from, and which library
# members the linker took and why.
find_program(KESTRAVA_PYTHON3 python3)
set(KESTRAVA_RELEASE_CHECK ${PROJECT_SOURCE_DIR}/tests/release/check_release_program.py)

# The size budget of each shipped i686 program without its resources, in
# KiB: written here and nowhere else; each is the program's size and the
# small room up to the next whole KiB. Kestrava.exe (189 KiB: the window,
# the status with the System log's last start-type change of the service
# for its tip, the guard's tip, the version check) and kestravac.exe
# (147 KiB: the commands, the bounded controls' commands and status, the
# detailed status, the history of both logs with its accounts looked up by
# SID) carry the reading of the event logs, the edition and the Medic
# service. KestravaGuard.exe (91 KiB) carries the change it makes, its
# back-off with the state it keeps and the policy sources it names as the
# likely owner, the check of its own file's and folder's permissions and
# the removal of its other privileges. All three link the one apply path,
# which now also writes the bounded controls: about 14 KiB of each that the
# window and the guard do not use, to be won back. The window and the guard
# each took one KiB more (189, 91) when the status report came to ask the
# service manager over one connection (about 250 bytes of code, which
# crossed a 512-byte boundary of each program's file).
set(KESTRAVA_SIZE_BUDGET_KIB_Kestrava 189)
set(KESTRAVA_SIZE_BUDGET_KIB_kestravac 147)
set(KESTRAVA_SIZE_BUDGET_KIB_KestravaGuard 91)

# Without python3 the checks are registered all the same, each running a
# script that fails saying so: a missing check must show as a failure, not
# vanish from the run.
set(KESTRAVA_RELEASE_CHECK_RUNNER ${KESTRAVA_PYTHON3})
if(NOT KESTRAVA_PYTHON3)
    message(WARNING "python3 not found: the checks of the release programs will fail until it is installed")
    # "--": the check's own arguments (--version ...) are not cmake's.
    set(KESTRAVA_RELEASE_CHECK_RUNNER ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/python3_missing.cmake --)
endif()

function(kestrava_release_checks)
    set(python ${KESTRAVA_RELEASE_CHECK_RUNNER})
    set(programFiles "")
    foreach(program IN LISTS ARGN)
        set(map ${CMAKE_BINARY_DIR}/${program}.map)
        target_link_options(${program} PRIVATE -Wl,-Map=${map})
        list(APPEND programFiles $<TARGET_FILE:${program}>)

        set(heading "")
        if(program STREQUAL "Kestrava")
            set(heading --heading "Kestrava v${PROJECT_VERSION}")
        endif()
        add_test(NAME ReleaseVersion.${program}
            COMMAND ${python} ${KESTRAVA_RELEASE_CHECK} version $<TARGET_FILE:${program}>
                    --version ${PROJECT_VERSION} ${heading})
        set_tests_properties(ReleaseVersion.${program} PROPERTIES LABELS release)

        if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
            set(engines "")
            if(program STREQUAL "Kestrava")
                set(engines grain_runs_sse2.cpp.obj grain_runs_avx2.cpp.obj grain_runs_avx512.cpp.obj)
            endif()
            add_test(NAME ReleaseVectorCode.${program}
                COMMAND ${python} ${KESTRAVA_RELEASE_CHECK} vector-code $<TARGET_FILE:${program}>
                        --objdump ${CMAKE_OBJDUMP} --map ${map} --allow ${engines})
            set_tests_properties(ReleaseVectorCode.${program} PROPERTIES LABELS release)

            if(CMAKE_BUILD_TYPE STREQUAL "Release")
                add_test(NAME ReleaseRuntime.${program}
                    COMMAND ${python} ${KESTRAVA_RELEASE_CHECK} exception-runtime $<TARGET_FILE:${program}>
                            --map ${map})
                set_tests_properties(ReleaseRuntime.${program} PROPERTIES LABELS release)
            endif()

            if(NOT DEFINED KESTRAVA_SIZE_BUDGET_KIB_${program})
                message(FATAL_ERROR "${program} has no size budget: set KESTRAVA_SIZE_BUDGET_KIB_${program} "
                                    "in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
            endif()
            file(RELATIVE_PATH budgetFile ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
            add_test(NAME ReleaseSize.${program}
                COMMAND ${python} ${KESTRAVA_RELEASE_CHECK} size $<TARGET_FILE:${program}>
                        --map ${map} --budget-kib ${KESTRAVA_SIZE_BUDGET_KIB_${program}}
                        --budget-file ${budgetFile})
            set_tests_properties(ReleaseSize.${program} PROPERTIES LABELS release)
        endif()
    endforeach()

    # The runtime check's control: a program built to throw and catch, with
    # the standard runtime, which the same check must see linking it.
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686" AND CMAKE_BUILD_TYPE STREQUAL "Release")
        set(control exception_runtime_control)
        set(controlMap ${CMAKE_BINARY_DIR}/${control}.map)
        add_executable(${control} ${PROJECT_SOURCE_DIR}/tests/release/exception_runtime_control.cpp)
        set_target_properties(${control} PROPERTIES KESTRAVA_STANDARD_RUNTIME ON)
        target_compile_options(${control} PRIVATE -fexceptions)
        target_link_options(${control} PRIVATE -Wl,-Map=${controlMap})
        add_test(NAME ReleaseRuntime.ControlIsSeenLinkingTheRuntime
            COMMAND ${python} ${KESTRAVA_RELEASE_CHECK} exception-runtime $<TARGET_FILE:${control}>
                    --map ${controlMap} --expect-linked)
        set_tests_properties(ReleaseRuntime.ControlIsSeenLinkingTheRuntime PROPERTIES LABELS release)
    endif()

    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
        add_test(NAME ReleaseSigning.Verifies
            COMMAND ${PROJECT_SOURCE_DIR}/tests/release/sign_and_verify.sh ${CMAKE_BINARY_DIR}/release-programs.txt
                    ${CMAKE_BINARY_DIR}/signing-test)
        # Exit code 77: osslsigncode or openssl missing (./dev installs them).
        set_tests_properties(ReleaseSigning.Verifies PROPERTIES LABELS release SKIP_RETURN_CODE 77)

        # Debian's own interpreter, for Debian's python3-jsonschema.
        find_program(KESTRAVA_DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
        set(KESTRAVA_SBOM_SCHEMA_DIR ${PROJECT_SOURCE_DIR}/build/tools/cyclonedx-schema
            CACHE PATH "The CycloneDX JSON schemas (./dev fetches them)")
        if(KESTRAVA_DEBIAN_PYTHON3)
            add_test(NAME ReleaseSbom.CatchesFaults
                COMMAND ${KESTRAVA_DEBIAN_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/release/check_sbom_faults.py
                        ${CMAKE_BINARY_DIR} ${KESTRAVA_SBOM_SCHEMA_DIR} ${CMAKE_BINARY_DIR}/sbom-test)
            # Exit code 77: the schemas or python3-jsonschema missing (./dev brings both).
            set_tests_properties(ReleaseSbom.CatchesFaults PROPERTIES LABELS release SKIP_RETURN_CODE 77)
        endif()
    endif()
endfunction()

# kestrava_print_sections(<program>...): a target built with every Windows
# build that prints, after the programs are linked, the size of each of
# their sections and their size without resources.
function(kestrava_print_sections)
    if(NOT KESTRAVA_PYTHON3)
        return()
    endif()
    set(commands "")
    set(programs "")
    foreach(program IN LISTS ARGN)
        if(TARGET ${program})
            list(APPEND commands COMMAND ${KESTRAVA_PYTHON3} ${KESTRAVA_RELEASE_CHECK} sections
                 $<TARGET_FILE:${program}>)
            list(APPEND programs ${program})
        endif()
    endforeach()
    if(programs)
        add_custom_target(kestrava_section_sizes ALL ${commands} VERBATIM)
        add_dependencies(kestrava_section_sizes ${programs})
    endif()
endfunction()
