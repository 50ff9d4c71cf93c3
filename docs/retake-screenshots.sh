#!/bin/bash
# Retakes the pictures of the README from the end-to-end screenshot tests:
# the real Kestrava.exe in a fresh Wine prefix on a private display, its main
# window, its About box and its "Update settings" dialog as the tests saw and
# checked them, and the main window at 150 % display scale (144 DPI) from the
# display-scale test.
#   docs/retake-screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target e2e_tests e2e_display_scale_tests
# Not the win64 preset, which leaves out the end-to-end tests.
tests/wine-session.sh build/win64/wineprefix ctest --test-dir build/win64 -R '^E2e(Screenshot|DisplayScale)\.' --output-on-failure
pictures=build/win64/tests/e2e
convert "$pictures/kestrava_main_dialog.bmp" docs/kestrava-main-window.png
convert "$pictures/kestrava_about_box.bmp" docs/kestrava-about-box.png
convert "$pictures/kestrava_main_dialog_144dpi.bmp" docs/kestrava-main-window-150.png
convert "$pictures/kestrava_settings_dialog.bmp" docs/kestrava-update-settings.png
echo "docs/kestrava-main-window.png, docs/kestrava-main-window-150.png, docs/kestrava-about-box.png and docs/kestrava-update-settings.png retaken"
