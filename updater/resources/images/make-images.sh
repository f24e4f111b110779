#!/usr/bin/env bash
# Regenerates the window's artwork (background, icon, caption-button glyphs) with ImageMagick.
# The outputs are committed; run this only after changing a drawing below.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Background: 698 x 168 (the 170-pixel band minus its 1-pixel margin), dark gradient with two
# soft glows and download streams flowing into a ring with an arrow.
W=698
H=168
convert -size ${H}x${W} gradient:'#191a1f-#30313a' -rotate 90 "$work/base.png"
convert -size ${W}x${H} xc:none -fill 'rgba(236,65,65,0.50)' -draw "circle 70,200 70,70" \
    -blur 0x50 "$work/glow1.png"
convert -size ${W}x${H} xc:none -fill 'rgba(74,121,204,0.50)' -draw "circle 560,84 560,-10" \
    -blur 0x45 "$work/glow2.png"
convert -size ${W}x${H} xc:none -stroke 'rgba(255,255,255,0.55)' -strokewidth 2 \
    -draw "stroke-linecap round line 150,58 440,58 line 60,70 452,70 line 220,82 458,82
           line 100,94 458,94 line 260,106 452,106 line 170,118 440,118" \
    -stroke 'rgba(236,65,65,0.95)' \
    -draw "stroke-linecap round line 330,70 452,70 line 300,94 458,94 line 380,118 440,118" \
    "$work/streams.png"
convert -size ${H}x${W} gradient:'white-black' -rotate 90 "$work/ramp.png"
convert "$work/streams.png" \
    \( +clone -alpha extract "$work/ramp.png" -compose multiply -composite \) \
    -alpha off -compose copy_opacity -composite "$work/streams-faded.png"
convert -size ${W}x${H} xc:none -fill 'rgba(30,31,38,0.85)' -stroke none \
    -draw "circle 540,84 540,26" \
    -fill none -stroke 'rgba(255,255,255,0.35)' -strokewidth 3 -draw "circle 540,84 540,26" \
    -stroke 'rgba(255,255,255,0.10)' -strokewidth 1 -draw "circle 540,84 540,12" \
    -fill 'rgba(255,255,255,0.85)' -stroke none \
    -draw "roundrectangle 534,50 546,90 3,3" -draw "polygon 518,84 562,84 540,108" \
    -fill 'rgba(236,65,65,0.95)' -draw "roundrectangle 516,116 564,121 2,2" "$work/emblem.png"
convert "$work/base.png" "$work/glow1.png" -composite "$work/glow2.png" -composite \
    "$work/streams-faded.png" -composite "$work/emblem.png" -composite \
    -strip -quality 92 background.jpg

# Icon: a red rounded square with a white arrow into a tray, at the usual icon sizes.
S=512
convert -size ${S}x${S} gradient:'#f05252-#a81e1e' "$work/grad.png"
convert -size ${S}x${S} xc:none -fill white -draw "roundrectangle 16,16 495,495 110,110" \
    "$work/mask.png"
convert "$work/grad.png" "$work/mask.png" -compose copy_opacity -composite "$work/tile.png"
convert -size ${S}x${S} xc:none -fill white -stroke none \
    -draw "roundrectangle 222,96 290,300 22,22" -draw "polygon 136,268 376,268 256,398" \
    -draw "roundrectangle 124,410 388,444 16,16" "$work/glyph.png"
convert "$work/tile.png" "$work/glyph.png" -compose over -composite "$work/icon.png"
for s in 16 24 32 48 64 128 256; do
    convert "$work/icon.png" -filter Lanczos -resize ${s}x${s} -strip "QuorvixUpdater-$s.png"
done

# Caption-button glyphs, drawn at four times their size for smooth edges.
convert -size 92x92 xc:none -stroke '#e6e6e6' -strokewidth 6 \
    -draw "stroke-linecap round line 28,46 64,46" -resize 23x23 -strip btn_min.png
convert -size 92x92 xc:none -stroke '#e6e6e6' -strokewidth 6 \
    -draw "stroke-linecap round line 30,30 62,62 line 62,30 30,62" -resize 23x23 -strip \
    btn_close.png
