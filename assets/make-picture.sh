#!/usr/bin/env bash
# Makes assets/picture.jpg, the background picture of the main window.
#
# Usage: assets/make-picture.sh SOURCE.jpg
#
# SOURCE.jpg is the photograph "Sunset" by Aitzol Berasategi (2018, 4272 x 2848,
# CC BY 4.0). It comes from Debian's lomiri-wallpapers-16.04 package, where it is
# installed as /usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg.
#
# What it does:
#   1. crops the full height around the centre to 1024:946 (3083 x 2848) and
#      resizes that to exactly 1024 x 946;
#   2. encodes a baseline JPEG (quality 95, no chroma subsampling, about
#      300 KB) at 72 x 72 dots per inch with no metadata at all;
#   3. adds the credit as IPTC (By-line, copyright notice, caption, ...) in a
#      "Photoshop 3.0" APP13 segment;
#   4. sets the JFIF version in the APP0 segment to 1.02.
#
# Needs: ImageMagick (Debian package imagemagick), exiftool (Debian package
# libimage-exiftool-perl) and python3 (Debian package python3). It installs
# nothing itself.
set -euo pipefail

usage() {
    echo "usage: $0 SOURCE.jpg" >&2
    echo "  SOURCE.jpg: sunset_by_Aitzol_Berasategi.jpg from Debian's lomiri-wallpapers-16.04 package" >&2
    exit 2
}

[[ $# -eq 1 ]] || usage
source_jpg=$1
[[ -f $source_jpg ]] || { echo "$0: no such file: $source_jpg" >&2; exit 1; }

missing=0
need() { # need COMMAND DEBIAN-PACKAGE
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "$0: '$1' not found; install the Debian package $2 (apt-get install $2)" >&2
        missing=1
    fi
}
need convert imagemagick
need identify imagemagick
need exiftool libimage-exiftool-perl
need python3 python3
[[ $missing -eq 0 ]] || exit 1

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/picture.jpg

readonly target_w=1024 target_h=946

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The crop: full height, width = height * 1024 / 946 rounded, centred.
read -r src_w src_h < <(identify -ping -format '%w %h\n' "${source_jpg}[0]")
crop_w=$(( (src_h * target_w + target_h / 2) / target_h ))
crop_h=$src_h
(( crop_w <= src_w )) || { echo "$0: source is too narrow (${src_w}x${src_h})" >&2; exit 1; }
crop_x=$(( (src_w - crop_w) / 2 ))
echo "crop ${crop_w}x${crop_h}+${crop_x}+0 of ${src_w}x${src_h}, resize to ${target_w}x${target_h}"

convert "${source_jpg}[0]" \
    -auto-orient \
    -crop "${crop_w}x${crop_h}+${crop_x}+0" +repage \
    -filter Lanczos -resize "${target_w}x${target_h}!" \
    -colorspace sRGB -type TrueColor \
    -strip \
    -units PixelsPerInch -density 72 \
    -interlace none \
    -sampling-factor 1x1,1x1,1x1 \
    -quality 95 \
    "jpeg:$work/picture.jpg"

# The credit, as IPTC inside a Photoshop 3.0 (APP13) segment. The texts keep
# within the IPTC length limits (By-line 32, Source 32, CopyrightNotice 128,
# Caption-Abstract 2000 bytes), which exiftool would otherwise cut short.
exiftool -q -overwrite_original \
    -IPTC:ObjectName='Sunset' \
    -IPTC:By-line='Aitzol Berasategi' \
    -IPTC:CopyrightNotice='(c) 2018 Aitzol Berasategi. Licensed under CC BY 4.0, https://creativecommons.org/licenses/by/4.0/' \
    -IPTC:Credit='Aitzol Berasategi' \
    -IPTC:Source='Debian lomiri-wallpapers-16.04' \
    -IPTC:Caption-Abstract='Photograph "Sunset" by Aitzol Berasategi (2018), licensed under CC BY 4.0 (https://creativecommons.org/licenses/by/4.0/). Cropped and resized from the original 4272 x 2848 picture to 1024 x 946. Taken from Debian'"'"'s lomiri-wallpapers-16.04 package.' \
    "$work/picture.jpg"

# libjpeg writes JFIF 1.01; the file says 1.02. The APP0 segment is checked
# before its two version bytes are changed.
python3 - "$work/picture.jpg" <<'PY'
import sys

path = sys.argv[1]
with open(path, "rb") as f:
    data = bytearray(f.read())

# SOI, APP0 marker, 2-byte length (16), "JFIF\0", major, minor, units, Xdensity, Ydensity.
if data[0:4] != b"\xff\xd8\xff\xe0" or data[6:11] != b"JFIF\x00":
    sys.exit(f"{path}: does not start with SOI + JFIF APP0")
if int.from_bytes(data[4:6], "big") < 16:
    sys.exit(f"{path}: JFIF APP0 segment too short")
if data[11] != 1:
    sys.exit(f"{path}: unexpected JFIF major version {data[11]}")
units, xdens, ydens = data[13], int.from_bytes(data[14:16], "big"), int.from_bytes(data[16:18], "big")
if (units, xdens, ydens) != (1, 72, 72):
    sys.exit(f"{path}: JFIF density is units={units} {xdens}x{ydens}, expected 72x72 dpi")
data[11:13] = b"\x01\x02"
with open(path, "wb") as f:
    f.write(data)
PY

# A last look: baseline, size, three components.
info=$(exiftool -s3 -File:EncodingProcess -File:ImageWidth -File:ImageHeight \
    -File:ColorComponents -JFIF:JFIFVersion "$work/picture.jpg" | paste -sd'|')
expected="Baseline DCT, Huffman coding|$target_w|$target_h|3|1.02"
if [[ $info != "$expected" ]]; then
    echo "$0: unexpected result: $info (expected $expected)" >&2
    exit 1
fi

mv "$work/picture.jpg" "$out"
chmod 644 "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
