# kestrava_check_imports(<target>): after each link, fails the build when the
# executable imports a DLL that could be planted beside it (check-imports.cmake).
set(KESTRAVA_CHECK_IMPORTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check-imports.cmake)
function(kestrava_check_imports target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=$<TARGET_FILE:${target}>
                -P ${KESTRAVA_CHECK_IMPORTS_SCRIPT}
        VERBATIM)
endfunction()
