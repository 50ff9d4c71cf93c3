# kestrava_check_imports(<target>): the executable may import only DLLs that
# cannot be planted beside it (check-imports.cmake). Checked after each link,
# which fails the build, and as the CTest test ImportTable.<target> (label
# imports), which every Windows build registers, the i686 release included.
set(KESTRAVA_CHECK_IMPORTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check-imports.cmake)
function(kestrava_check_imports target)
    set(check ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=$<TARGET_FILE:${target}>
              -P ${KESTRAVA_CHECK_IMPORTS_SCRIPT})
    add_custom_command(TARGET ${target} POST_BUILD COMMAND ${check} VERBATIM)
    add_test(NAME ImportTable.${target} COMMAND ${check})
    set_tests_properties(ImportTable.${target} PROPERTIES LABELS imports)
endfunction()
