#!/bin/bash
# Gives the Wine prefix in $WINEPREFIX the fonts that dialogs and captions
# are drawn with on Windows, from Debian's fonts-wine:
#   tests/wine-dialog-fonts.sh
# - Tahoma and Tahoma Bold: "MS Shell Dlg" stands for Tahoma, and Wine 8
#   from Debian does not pick up the copies in its own data folder
#   (/usr/share/wine/fonts), so without them the dialog font falls back to
#   DejaVu Sans: dialog base units 7 x 13 instead of Windows' 6 x 13.
# - Marlett: the glyphs of the caption buttons; without it Wine draws them
#   as the letters "0 1 r".
# Fonts in the prefix's own Fonts folder are loaded at every start.
set -euo pipefail

source_dir=/usr/share/wine/fonts
fonts_dir="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts_dir"
status=0
for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
    if [ -f "$source_dir/$font" ]; then
        cp -f "$source_dir/$font" "$fonts_dir/$font"
    else
        echo "wine-dialog-fonts: $source_dir/$font is missing (package fonts-wine)" >&2
        status=1
    fi
done
exit $status
