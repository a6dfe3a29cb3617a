#!/usr/bin/env bash
# Renders the text-recognition fixtures beside this script. Run by hand only when they must change: the tests
# expect exactly these three lines, in this order, and the committed pictures stay as they are otherwise.
# Needs ImageMagick and fonts-dejavu-core.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Three lines of 11 pt text at 300 dpi on a white strip of paper, eight-bit grey.
convert -size 720x320 xc:white -font "$font" -pointsize 11 -density 300 -fill black \
    -annotate +40+80 'The quick brown fox jumps' \
    -annotate +40+180 'over the lazy dog 2024' \
    -annotate +40+280 'Invoice number 4711' \
    -units PixelsPerInch -density 300 -colorspace Gray -depth 8 -strip page.png

# The same strip as a phone would see it: light falling off towards the bottom, a soft focus, sensor noise
# (seeded, so a rerun gives the same bytes) and a slight tilt; fewer grey levels keep the file small.
convert page.png \( -size 720x320 gradient:'#f4f4f4'-'#a8a8a8' \) -compose multiply -composite \
    -blur 0x0.8 -seed 7 -attenuate 0.3 +noise Gaussian -blur 0x0.4 \
    -background '#c8c8c8' -rotate 1.2 -gravity center -crop 720x320+0+0 +repage \
    -colorspace Gray -posterize 16 -depth 8 -strip photo.png

# Paper with nothing on it, and an image smaller than any glyph.
convert -size 720x320 xc:white -colorspace Gray -depth 8 -strip blank.png
convert -size 6x4 xc:gray50 -fill black -draw 'point 2,1' -colorspace Gray -depth 8 -strip tiny.png
