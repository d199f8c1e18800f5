#!/usr/bin/env bash
# Makes the program's icons from packaging/linux/airfoldex.svg (run by hand when the picture changes;
# the results are committed, so that no build needs librsvg2-bin):
#   packaging/linux/icons/airfoldex-{48,128,256}.png   the desktop menu's (hicolor) and the window's
#   packaging/windows/airfoldex.ico                     the executable's: 16, 24, 32, 48 and 256 pixels
# Needs rsvg-convert (librsvg2-bin) and python3.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 128 256; do
  rsvg-convert -w "$size" -h "$size" linux/airfoldex.svg -o "$work/$size.png"
done
for size in 48 128 256; do
  cp "$work/$size.png" "linux/icons/airfoldex-$size.png"
done
# An .ico whose images are PNGs (what Windows has read since Vista): a 6-byte header, a 16-byte entry
# per image (width and height 0 stand for 256), then the images.
python3 - "$work" windows/airfoldex.ico <<'PY'
import struct, sys
from pathlib import Path
folder, out = Path(sys.argv[1]), Path(sys.argv[2])
sizes = [16, 24, 32, 48, 256]
images = [(folder / f"{s}.png").read_bytes() for s in sizes]
data = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, image in zip(sizes, images):
    side = 0 if size == 256 else size
    data += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
out.write_bytes(data + b"".join(images))
PY
