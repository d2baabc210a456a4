#!/bin/bash
# The show's music as tools/music_figures.sh measures it: the loudness,
# peaks, stereo image and section changes the tune is mixed to, in the
# show's own WAV and in what openmpt123 and xmp make of the module.
set -u
build="$1"
source="$2"
figures="$source/tools/music_figures.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail=0

# The value after "NAME: " in a report.
value() { sed -n "s|^$1: \([-+0-9.]*\).*|\1|p" "$2"; }
# True when $1 <= $2 (as decimals).
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 <= b + 0) }'; }
check() {   # what, value, lowest, highest
  if [ -z "$2" ] || ! le "$3" "$2" || ! le "$2" "$4"; then
    echo "$1: ${2:-nothing} (want $3 to $4)"; fail=1
  fi
}

# The three WAVs: the show's, and the module as openmpt123 and xmp play it.
"$build/record/tessaly-record" --data "$source/data" --wav "$out/show.wav" > /dev/null 2>&1 ||
  { echo "tessaly-record failed"; exit 1; }
# Where the orders start when mixed at 44,100 Hz, as the composer times them.
times="$("$build/tools/compose-ascensio" --order-times 44100)" || { echo "compose-ascensio failed"; exit 1; }
cp "$source/data/ascensio.gdm" "$out/tune.gdm"
openmpt123 --quiet --render --force --no-float --samplerate 44100 --end-time 36 "$out/tune.gdm" > /dev/null 2>&1
xmp --norc --quiet --time 36 --frequency 44100 --output-file "$out/xmp.wav" "$out/tune.gdm" > /dev/null 2>&1
# Their figures, measured side by side. The show's WAV starts 629 samples
# (0.0143 s) into the tune.
"$figures" --music-start -0.0143 --order-times "$times" "$out/show.wav" > "$out/show.txt" & show_pid=$!
"$figures" --order-times "$times" "$out/tune.gdm.wav" > "$out/openmpt.txt" & openmpt_pid=$!
"$figures" --order-times "$times" "$out/xmp.wav" > "$out/xmp.txt" & xmp_pid=$!
wait "$show_pid" || { echo "music_figures failed"; exit 1; }
wait "$openmpt_pid" || { echo "music_figures failed on openmpt123's render"; exit 1; }
wait "$xmp_pid" || { echo "music_figures failed on xmp's render"; exit 1; }
cat "$out/show.txt"
check "show: integrated loudness (LUFS)" "$(value 'integrated loudness' "$out/show.txt")" -17 -15
check "show: true peak (dBTP)" "$(value 'true peak' "$out/show.txt")" -99 -1
check "show: L/R correlation" "$(value 'L/R correlation' "$out/show.txt")" 0.5 0.85
check "show: largest drop at an order change (dB)" "$(value 'largest drop at an order change' "$out/show.txt")" -99 6
changes=$(grep -c '^  order ' "$out/show.txt")
[ "$changes" -ge 4 ] || { echo "show: $changes order changes measured, want at least 4"; fail=1; }

sed -n '3,7p' "$out/openmpt.txt" | sed 's/^/openmpt123 /'
sed -n '3,7p' "$out/xmp.txt" | sed 's/^/xmp /'

show=$(value 'integrated loudness' "$out/show.txt")
openmpt=$(value 'integrated loudness' "$out/openmpt.txt")
check "openmpt123: loudness against the show's (LU)" "$(awk -v a="$openmpt" -v b="$show" 'BEGIN { print a - b }')" -1 1
check "openmpt123: true peak (dBTP)" "$(value 'true peak' "$out/openmpt.txt")" -99 -1
for player in openmpt xmp; do
  full=$(sed -n 's/.*samples at full scale: \([0-9]*\).*/\1/p' "$out/$player.txt")
  [ "$full" = 0 ] || { echo "$player: ${full:-no count of} samples at full scale: clipped"; fail=1; }
done
check "xmp: L/R correlation" "$(value 'L/R correlation' "$out/xmp.txt")" 0.5 0.85

# xmp's mixer is hotter than libopenmpt's by a gain of its own (its default
# amplification), the same for any module. The level reference (a held chord
# on the tune's channels at full master volume) measures that gain; the tune
# must differ between the two players by that gain alone, so nothing in the
# module (a master volume below full, an effect one player ignores) plays
# louder or softer in one of them.
"$build/tools/compose-ascensio" --level-reference "$out/reference.gdm" || { echo "compose-ascensio failed"; exit 1; }
openmpt123 --quiet --render --force --no-float --samplerate 44100 "$out/reference.gdm" > /dev/null 2>&1
xmp --norc --quiet --frequency 44100 --output-file "$out/reference-xmp.wav" "$out/reference.gdm" > /dev/null 2>&1
"$figures" --seconds 0 "$out/reference.gdm.wav" > "$out/reference-openmpt.txt" &&
  "$figures" --seconds 0 "$out/reference-xmp.wav" > "$out/reference-xmp.txt" ||
  { echo "music_figures failed on the level reference"; exit 1; }
referenceOpenmpt=$(value 'integrated loudness' "$out/reference-openmpt.txt")
referenceXmp=$(value 'integrated loudness' "$out/reference-xmp.txt")
xmpGain=$(awk -v a="$referenceXmp" -v b="$referenceOpenmpt" 'BEGIN { print a - b }')
xmpLoudness=$(value 'integrated loudness' "$out/xmp.txt")
echo "xmp's own mixing gain over libopenmpt's (the level reference): $xmpGain LU"
check "xmp: loudness against the show's, less xmp's own mixing gain (LU)" \
  "$(awk -v a="$xmpLoudness" -v b="$show" -v g="$xmpGain" 'BEGIN { print a - b - g }')" -1 1

[ "$fail" -eq 0 ] && echo "music_figures: all checks passed"
exit "$fail"
