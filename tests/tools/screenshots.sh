#!/usr/bin/env bash
# Makes the pictures of the window and its dialogs on a virtual X display.
# Usage: screenshots.sh SCREENSHOTS_EXECUTABLE OUTPUT_FOLDER [SCALE]
# A Windows executable (.exe) runs under wine, on Qt's windows platform with the Windows style, as
# on a station's machine; the Linux one on X (xcb).
# Exits 77 (skipped) when xvfb-run is missing; scripts/ensure-deps --with-peers installs it.
set -euo pipefail
exe=$1
out=$2
scale=${3:-1}
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is missing (Debian package xvfb; scripts/ensure-deps --with-peers installs it)"
  exit 77
fi
rm -rf "$out"
mkdir -p "$out"
if [[ $exe == *.exe ]]; then
  # Wine hands a program the QT_ variables of the environment only under the prefix WINE. All
  # programs of a wine session draw on one display: scripts/test-windows gives the run its own.
  run=(env -u WINEQT_QPA_PLATFORM -u WINEQT_QPA_FONTDIR WINEQT_SCALE_FACTOR="$scale" wine "$exe" "$out")
  if [[ -n ${DISPLAY:-} ]]; then
    "${run[@]}"
  else
    xvfb-run -a -s "-screen 0 2400x1600x24" "${run[@]}"
  fi
else
  # The window draws on X here, not on the offscreen platform the other tests use.
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 2400x1600x24" "$exe" "$out"
fi
count=$(find "$out" -name '*.png' | wc -l)
echo "$count pictures in $out"
[[ $count -ge 12 ]]
