# The same source gives the same Windows programs, byte for byte, whoever
# builds them, wherever and whenever:
#   - no link-time stamp in the PE header (the linker would write the time of
#     the link; the field is informational for an executable);
#   - no path of the source or build folder in the release's files
#     (__FILE__ in assertions and the like, debug information): both are
#     mapped to fixed names.
# tests/release/rebuild_and_compare.sh builds the release twice, in two
# folders, and compares the bytes.
if(NOT WIN32)
    return()
endif()

add_link_options(-Wl,--no-insert-timestamp)
# Release only: debug builds keep their paths for the debugger, and their
# compiler-cache entries stay shareable between checkouts.
add_compile_options(
    $<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>
    $<$<CONFIG:Release>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/>)
