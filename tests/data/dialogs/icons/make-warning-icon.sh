#!/bin/sh
# Draws the dialogs' warning icon (our own art): a yellow sign with a dark rim and an exclamation
# mark on a transparent ground, 32 x 32 RGBA, without time stamps so that it comes out the same
# every time.
set -eu
cd "$(dirname "$0")"
/usr/bin/convert -size 32x32 xc:none \
  -fill '#ffcc00' -stroke '#3a2a00' -strokewidth 1.5 -draw 'polygon 16,2.5 30,28.5 2,28.5' \
  -stroke none -fill '#1a1a1a' -draw 'roundrectangle 14.5,10 17.5,21 1.5,1.5' \
  -draw 'circle 16,25 16,26.6' \
  -strip -define png:exclude-chunks=date,time PNG32:warning-32x32.png
