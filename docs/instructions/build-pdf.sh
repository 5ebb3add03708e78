#!/usr/bin/env bash
# Builds the operator's guide: groff -ms (with tbl) through gropdf.
#   build-pdf.sh <source.ms> <output.pdf> <version> [<pictures folder>]
# Each PNG of the pictures folder is turned into a one-page PDF (img2pdf)
# for the PDFPIC macro; a picture that is missing is left out of the guide.
set -euo pipefail
source_ms=$1
output=$2
version=$3
pictures=${4:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/qx_guide.XXXXXX")
trap 'rm -rf "$work"' EXIT

sed "s/@VERSION@/$version/g" "$source_ms" >"$work/guide.ms"
if [ -n "$pictures" ] && [ -d "$pictures" ]; then
  for png in "$pictures"/*.png; do
    [ -e "$png" ] || continue
    img2pdf --output "$work/$(basename "${png%.png}").pdf" "$png"
  done
fi

# -U: PDFPIC asks pdfinfo for a picture's size; -k: UTF-8 input.
(cd "$work" && groff -U -k -t -ms -mpdfpic -Tpdf -dpaper=letter -P-pletter \
   -rhave-pictures=1 guide.ms >guide.pdf)
mv "$work/guide.pdf" "$output"
