# kestrava_release_checks(<program>...): the checks of the shipped programs
# that read the built files on this machine (no Wine), registered in every
# Windows build (label release):
#   ReleaseVersion.<program>     the version resource and manifest state the
#                                project version; Kestrava's About box shows it;
#   ReleaseVectorCode.<program>  (i686) no SSE or wider instruction outside
#                                the grain engines, which are chosen at run
#                                time; kestravac has none at all;
#   ReleaseSigning.Verifies      (i686) the programs signed with a throwaway
#                                certificate verify against it, and the
#                                archive's SHA256SUMS.txt matches its files.
# Each program's link writes a map (<program>.map beside it) that tells the
# vector-code check which object file each piece of code came from.
find_program(KESTRAVA_PYTHON3 python3)
set(KESTRAVA_RELEASE_CHECK ${PROJECT_SOURCE_DIR}/tests/release/check_release_program.py)

function(kestrava_release_checks)
    if(NOT KESTRAVA_PYTHON3)
        message(WARNING "python3 not found: the checks of the release programs are not registered")
        return()
    endif()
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
            COMMAND ${KESTRAVA_PYTHON3} ${KESTRAVA_RELEASE_CHECK} version $<TARGET_FILE:${program}>
                    --version ${PROJECT_VERSION} ${heading})
        set_tests_properties(ReleaseVersion.${program} PROPERTIES LABELS release)

        if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
            set(engines "")
            if(program STREQUAL "Kestrava")
                set(engines grain_runs_sse2.cpp.obj grain_runs_avx2.cpp.obj grain_runs_avx512.cpp.obj)
            endif()
            add_test(NAME ReleaseVectorCode.${program}
                COMMAND ${KESTRAVA_PYTHON3} ${KESTRAVA_RELEASE_CHECK} vector-code $<TARGET_FILE:${program}>
                        --objdump ${CMAKE_OBJDUMP} --map ${map} --allow ${engines})
            set_tests_properties(ReleaseVectorCode.${program} PROPERTIES LABELS release)
        endif()
    endforeach()

    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
        add_test(NAME ReleaseSigning.Verifies
            COMMAND ${PROJECT_SOURCE_DIR}/tests/release/sign_and_verify.sh ${CMAKE_BINARY_DIR}/release-programs.txt
                    ${CMAKE_BINARY_DIR}/signing-test)
        # Exit code 77: osslsigncode or openssl missing (./dev installs them).
        set_tests_properties(ReleaseSigning.Verifies PROPERTIES LABELS release SKIP_RETURN_CODE 77)
    endif()
endfunction()
