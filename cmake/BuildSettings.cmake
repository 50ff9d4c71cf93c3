# The build-time settings are generated into one header, kestrava_settings.h.
# kestrava_make_settings(<target> HOST <host> PORT <port>) makes an INTERFACE
# target that puts such a header on the include path; the program uses the
# cache variables, tests may make a variant pointing at a loopback server.
function(kestrava_make_settings target)
    cmake_parse_arguments(ARG "" "HOST;PORT" "" ${ARGN})
    set(KESTRAVA_SETTINGS_HOST "${ARG_HOST}")
    set(KESTRAVA_SETTINGS_PORT "${ARG_PORT}")
    set(dir ${CMAKE_BINARY_DIR}/generated/${target})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/kestrava_settings.h.in ${dir}/kestrava_settings.h @ONLY)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${dir})
endfunction()

kestrava_make_settings(kestrava_settings HOST "${KESTRAVA_WEB_HOST}" PORT "${KESTRAVA_WEB_PORT}")

# The product help page (KESTRAVA_HELP_PAGE_URL in the header) for the
# installer's Apps & features entry, which ./dev package writes.
file(WRITE ${CMAKE_BINARY_DIR}/release-help-link.txt "http://${KESTRAVA_WEB_HOST}/kestrava.php\n")
# Where the installer package is published, for the winget manifest that
# ./dev package writes.
set(installerUrl "${KESTRAVA_INSTALLER_URL}")
if(NOT installerUrl)
    set(installerUrl "https://${KESTRAVA_WEB_HOST}/download/Kestrava-${PROJECT_VERSION}-x86.msi")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/release-installer-url.txt "${installerUrl}\n")
