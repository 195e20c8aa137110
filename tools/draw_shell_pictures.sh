#!/usr/bin/env bash
# Draws the main window's, play list's and splash window's pictures into
# src/res/pictures/<name>.png (the names gui/Pictures.h gives) with ImageMagick. The PNG files are kept in
# the repository; run this again only to change the artwork.
#
# Pictures whose transparent colour is a key (pure red or magenta) are drawn
# without antialiasing, so no blended pixel fringes the cut-out.
set -euo pipefail
cd "$(dirname "$0")/../src/res/pictures"

font=Liberation-Sans
bold=Liberation-Sans-Bold

# program-icon: the program's icon, 48 x 48.
convert -size 48x48 xc:none \
  -fill '#22303f' -stroke '#101820' -strokewidth 2 -draw 'roundrectangle 2,2 45,45 9,9' \
  -fill '#f2f2f2' -stroke none -draw 'polygon 17,13 17,35 36,24' \
  -fill '#d83a2e' -draw 'circle 38,10 42,10' PNG32:program-icon.png

# file-button: the application button, 45 x 45.
convert -size 45x45 xc:none \
  -fill '#2f4f73' -stroke '#c9d6e6' -strokewidth 2 -draw 'circle 22,22 22,2' \
  -fill '#ffffff' -stroke none -draw 'polygon 17,13 17,31 32,22' PNG32:file-button.png

# panel-strip: ribbon panel pictures, 16 x 16 each, magenta transparent:
# 0 the about button (an "i" in a blue disc), 7 the View panel (a window).
convert -size 128x16 xc:'#ff00ff' +antialias \
  -fill '#2e6db4' -draw 'circle 7,7 7,0' \
  -fill '#ffffff' -draw 'rectangle 7,6 8,12' -draw 'rectangle 7,3 8,4' \
  -fill '#f5f5f5' -stroke '#3a3a3a' -draw 'rectangle 113,2 126,13' \
  -fill '#5a88c6' -stroke none -draw 'rectangle 114,3 125,5' \
  -fill '#9a9a9a' -draw 'rectangle 115,7 118,12' PNG24:panel-strip.png

# file-strip: File menu pictures, 16 x 16 each, magenta transparent:
# 0 Open (an opened folder), 15 Exit (a door with an arrow).
convert -size 256x16 xc:'#ff00ff' +antialias \
  -fill '#d9a520' -stroke '#8a6510' -draw 'polygon 1,3 6,3 7,5 13,5 13,13 1,13' \
  -fill '#f3cf5a' -draw 'polygon 3,7 15,7 13,13 1,13' \
  -fill '#8c5a2b' -stroke '#4a2e12' -draw 'rectangle 242,1 250,14' \
  -fill '#d8d8d8' -stroke none -draw 'rectangle 243,2 249,13' \
  -fill '#c62828' -draw 'polygon 246,7 252,7 252,4 255,8 252,12 252,9 246,9' PNG24:file-strip.png

# page-strip: navigation page pictures, 24 x 24 each, magenta transparent:
# 2 Videos (a folder with a film strip), 3 Snapshots (a camera).
convert -size 96x24 xc:'#ff00ff' +antialias \
  -fill '#d9a520' -stroke '#8a6510' -draw 'polygon 49,4 57,4 59,7 70,7 70,20 49,20' \
  -fill '#303030' -stroke none -draw 'rectangle 53,10 67,18' \
  -fill '#ffffff' -draw 'rectangle 54,11 55,12' -draw 'rectangle 58,11 59,12' -draw 'rectangle 62,11 63,12' \
  -draw 'rectangle 54,16 55,17' -draw 'rectangle 58,16 59,17' -draw 'rectangle 62,16 63,17' \
  -fill '#4a4a4a' -stroke '#1c1c1c' -draw 'roundrectangle 74,7 93,20 2,2' \
  -fill '#6a6a6a' -stroke '#1c1c1c' -draw 'rectangle 79,4 86,7' \
  -fill '#9fc3e8' -stroke '#1c1c1c' -draw 'circle 83,13 83,9' \
  -fill '#ffd34d' -stroke none -draw 'rectangle 89,9 91,10' PNG24:page-strip.png

# caption-info: the caption bar's picture, 20 x 20, white transparent.
convert -size 20x20 xc:'#ffffff' +antialias \
  -fill '#2e6db4' -draw 'circle 9,9 9,0' \
  -fill '#fafafa' -draw 'rectangle 8,8 10,15' -draw 'rectangle 8,4 10,6' PNG24:caption-info.png

# playlist-strip: play list item pictures, 63 x 16, pure red transparent:
# 0 an opened folder, 1 a closed folder, 2 a film strip, 3 the same strip
# cut to 15 pixels (never shown).
convert -size 63x16 xc:'#ff0000' +antialias \
  -fill '#d9a520' -stroke '#8a6510' -draw 'polygon 1,3 6,3 7,5 13,5 13,13 1,13' \
  -fill '#f3cf5a' -draw 'polygon 3,7 15,7 13,13 1,13' \
  -fill '#e8b830' -stroke '#8a6510' -draw 'polygon 17,3 22,3 23,5 30,5 30,13 17,13' \
  -stroke none -fill '#2b2b2b' -draw 'rectangle 34,2 45,13' -draw 'rectangle 50,2 61,13' \
  -fill '#ffffff' \
  -draw 'rectangle 35,3 36,4' -draw 'rectangle 38,3 39,4' -draw 'rectangle 41,3 42,4' -draw 'rectangle 44,3 44,4' \
  -draw 'rectangle 35,11 36,12' -draw 'rectangle 38,11 39,12' -draw 'rectangle 41,11 42,12' -draw 'rectangle 44,11 44,12' \
  -fill '#7fb2e5' -draw 'rectangle 36,6 43,9' \
  -fill '#ffffff' \
  -draw 'rectangle 51,3 52,4' -draw 'rectangle 54,3 55,4' -draw 'rectangle 57,3 58,4' -draw 'rectangle 60,3 60,4' \
  -draw 'rectangle 51,11 52,12' -draw 'rectangle 54,11 55,12' -draw 'rectangle 57,11 58,12' -draw 'rectangle 60,11 60,12' \
  -fill '#7fb2e5' -draw 'rectangle 52,6 59,9' PNG24:playlist-strip.png

# playlist-background: the play list's background, 1131 x 2000, white with a faint emblem
# near its top-left corner.
convert -size 1131x2000 xc:'#ffffff' \
  -fill none -stroke '#eef1f6' -strokewidth 10 -draw 'circle 150,190 150,80' \
  -fill '#f3f5f9' -stroke none -draw 'circle 150,190 150,120' \
  -fill '#e9edf4' -draw 'polygon 125,150 125,230 190,190' PNG24:playlist-background.png

# splash: the splash picture, 524 x 223, pure red cut out of the window's shape.
convert -size 524x223 xc:'#ff0000' +antialias \
  -fill '#1d2836' -draw 'roundrectangle 0,0 523,222 18,18' \
  -fill '#24344a' -draw 'rectangle 0,60 523,66' \
  -fill '#2f4f73' -draw 'circle 90,112 90,52' \
  -fill '#ffffff' -draw 'polygon 72,80 72,144 122,112' \
  -fill '#d83a2e' -draw 'circle 138,64 138,56' \
  -antialias -fill '#ffffff' -font "$bold" -pointsize 30 -annotate +180+100 'Quorvin Video Player' \
  -fill '#aab8c8' -font "$font" -pointsize 14 -annotate +182+126 'Recordings of in-car and body-worn cameras' \
  -fill '#6c7c90' -font "$font" -pointsize 11 -annotate +182+212 'Version 3.1.2.0' PNG24:splash.png

# The program's icon for the desktop's hicolor theme: data/icons/qvvplayer.svg
# (the same design as program-icon.png) drawn at every size the theme lists, with
# rsvg-convert (Debian package librsvg2-bin).
cd ../../../data/icons
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" qvvplayer.svg -o "qvvplayer-$size.png"
done
