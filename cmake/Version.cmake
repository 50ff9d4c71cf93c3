# The version lives once, in project(); everything that states it is
# generated from there:
#   - kestrava_version.h (target kestrava_version): the version the program
#     shows and compares, the four numbers of the version resources and the
#     About box's heading;
#   - the manifests, from <name>.manifest.in (kestrava_configure_manifest);
#   - release-version.txt, the version in the release archive's name and
#     the installer package's product version.
set(KESTRAVA_VERSION_PARTS "")
foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
        list(APPEND KESTRAVA_VERSION_PARTS 0)
    else()
        list(APPEND KESTRAVA_VERSION_PARTS ${PROJECT_VERSION_${part}})
    endif()
endforeach()
list(JOIN KESTRAVA_VERSION_PARTS "." KESTRAVA_VERSION_QUAD)
list(JOIN KESTRAVA_VERSION_PARTS "," KESTRAVA_VERSION_NUMBERS)

set(KESTRAVA_VERSION_DIR ${CMAKE_BINARY_DIR}/generated/kestrava_version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrava_version.h.in ${KESTRAVA_VERSION_DIR}/kestrava_version.h @ONLY)
add_library(kestrava_version INTERFACE)
target_include_directories(kestrava_version INTERFACE ${KESTRAVA_VERSION_DIR})
file(WRITE ${CMAKE_BINARY_DIR}/release-version.txt "${PROJECT_VERSION}\n")

# kestrava_configure_manifest(<source.manifest.in> <output variable>): writes
# the manifest beside kestrava_version.h, where the resource scripts find
# it, and names the written file in the variable.
function(kestrava_configure_manifest source outVar)
    get_filename_component(name ${source} NAME)
    string(REGEX REPLACE "\\.in$" "" name ${name})
    configure_file(${source} ${KESTRAVA_VERSION_DIR}/${name} @ONLY)
    set(${outVar} ${KESTRAVA_VERSION_DIR}/${name} PARENT_SCOPE)
endfunction()
