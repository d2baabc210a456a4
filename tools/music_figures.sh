#!/usr/bin/env bash
# Prints the figures of a music WAV that its mix is judged by: integrated
# loudness and true peak (EBU R128 through ffmpeg's ebur128 filter), the
# sample peak and the number of samples at full scale, the correlation of
# the left and right channels, and for every order change of the tune the
# level just after it against the 50 ms before it.
#
# Usage: tools/music_figures.sh [options] WAV
#   --seconds S        measure loudness, peaks and correlation over the first
#                      S seconds (default 36); 0 for the whole file
#   --music-start T    where the tune's first order starts in the WAV, in
#                      seconds (negative when the WAV starts after it; the
#                      show's --wav starts 0.0143 s into the tune); default 0
#   --order-seconds O  the length of every order (default 7.68: 64 rows at
#                      six ticks, 125 beats a minute)
#   --order-times LIST where the orders start instead, in seconds from the
#                      tune's first row, separated by commas, as
#                      `compose-ascensio --order-times RATE` prints them; the
#                      first (0) is no change and is left out
#
# Needs ffmpeg, sox, od and awk. The level of a window is the RMS of both
# channels together, in dB below full scale. A change's figure is the level
# of the quietest 10 ms of the 50 ms after it minus the level of the 50 ms
# before it, so a cut, or a gap before the next notes, shows as a large
# negative number.
set -euo pipefail

seconds=36
musicStart=0
orderSeconds=7.68
orderTimes=""
wav=""
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --music-start) musicStart="$2"; shift 2 ;;
    --order-seconds) orderSeconds="$2"; shift 2 ;;
    --order-times) orderTimes="$2"; shift 2 ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "music_figures: unknown option $1" >&2; exit 64 ;;
    *) [[ -z "$wav" ]] || { echo "music_figures: one WAV only" >&2; exit 64; }; wav="$1"; shift ;;
  esac
done
[[ -n "$wav" ]] || { echo "usage: tools/music_figures.sh [--seconds S] [--music-start T] [--order-seconds O | --order-times LIST] WAV" >&2; exit 64; }
[[ -r "$wav" ]] || { echo "music_figures: cannot read $wav" >&2; exit 66; }
for n in "$seconds" "$musicStart" "$orderSeconds"; do
  [[ "$n" =~ ^-?[0-9]+(\.[0-9]+)?$ ]] || { echo "music_figures: not a number: $n" >&2; exit 64; }
done

rate="$(soxi -r "$wav")"
if [[ -z "$orderTimes" ]]; then
  # Every order as long as the first, up to the end of the WAV.
  orderTimes="$(awk -v o="$orderSeconds" -v s="$musicStart" -v d="$(soxi -D "$wav")" \
    'BEGIN { printf "0"; for (k = 1; s + k * o < d; k++) printf ",%.6f", k * o }')"
fi
[[ "$orderTimes" =~ ^-?[0-9]+(\.[0-9]+)?(,-?[0-9]+(\.[0-9]+)?)*$ ]] ||
  { echo "music_figures: not a list of times: $orderTimes" >&2; exit 64; }
channels="$(soxi -c "$wav")"
[[ "$channels" == 2 ]] || { echo "music_figures: $wav has $channels channels, not 2" >&2; exit 65; }
span=()
[[ "$seconds" == 0 ]] || span=(-t "$seconds")

r128="$(ffmpeg -hide_banner -nostats "${span[@]}" -i "$wav" -af ebur128=peak=true -f null - 2>&1)"
integrated="$(awk '/^ *I: /{v=$2} END{print v}' <<<"$r128")"
truePeak="$(awk '/^ *Peak: /{v=$2} END{print v}' <<<"$r128")"
[[ -n "$integrated" && -n "$truePeak" ]] || { echo "music_figures: ffmpeg measured nothing" >&2; exit 70; }

echo "file: $wav"
echo "measured over: $([[ "$seconds" == 0 ]] && echo "the whole file" || echo "the first $seconds s")"
echo "integrated loudness: $integrated LUFS"
echo "true peak: $truePeak dBTP"

# One pass over the samples as 16-bit numbers, a frame a line.
sox "$wav" -t raw -e signed-integer -b 16 -L - | od -v -An -td2 -w4 |
  awk -v rate="$rate" -v seconds="$seconds" -v start="$musicStart" -v times="$orderTimes" '
    function Db(power) { return power > 0 ? 10 * log(power) / log(10) : -999 }
    BEGIN {
      limit = seconds > 0 ? int(seconds * rate + 0.5) : -1; w = int(0.05 * rate + 0.5); n = 0
      # The order changes: the sample each falls on, in the WAV.
      changes = split(times, t, ",") - 1
      for (k = 1; k <= changes; k++) { at[k] = start + t[k + 1]; c[k] = int(at[k] * rate + 0.5) }
      k = 1
    }
    {
      l = $1; r = $2
      if (limit < 0 || n < limit) {
        m++; sl += l; sr += r; sll += l * l; srr += r * r; slr += l * r
        a = l < 0 ? -l : l; b = r < 0 ? -r : r
        if (a > peak) peak = a; if (b > peak) peak = b
        if (a >= 32767) full++; if (b >= 32767) full++
      }
      while (k <= changes && n >= c[k] + w) k++
      if (k <= changes) {
        if (n >= c[k] - w && n < c[k]) before[k] += l * l + r * r
        else if (n >= c[k] && n < c[k] + w) {
          after[k] += l * l + r * r
          part[k, int((n - c[k]) * 5 / w)] += l * l + r * r
          if (n == c[k] + w - 1) last = k
        }
      }
      n++
    }
    END {
      if (m == 0) { print "music_figures: no samples" > "/dev/stderr"; exit 70 }
      peakDb = peak > 0 ? 20 * log(peak / 32768) / log(10) : -999
      printf "sample peak: %.2f dBFS, samples at full scale: %d\n", peakDb, full
      vl = sll / m - (sl / m) ^ 2; vr = srr / m - (sr / m) ^ 2
      cov = slr / m - (sl / m) * (sr / m)
      correlation = vl > 0 && vr > 0 ? cov / sqrt(vl * vr) : 0
      printf "L/R correlation: %.3f\n", correlation
      printf "side below mid: %.1f dB\n", 10 * log((sll + srr + 2 * slr) / (sll + srr - 2 * slr)) / log(10)
      print "order changes (50 ms before, 50 ms after, the quietest 10 ms of those; change = quietest - before):"
      worst = 0
      full2 = 2 * 32768 * 32768
      for (k = 1; k <= last; k++) {
        lb = Db(before[k] / (w * full2)); la = Db(after[k] / (w * full2))
        lq = 999
        for (i = 0; i < 5; i++) { q = Db(part[k, i] / (w / 5 * full2)); if (q < lq) lq = q }
        if (lq - lb < worst) worst = lq - lb
        printf "  order %d at %.3f s: %.1f dB, %.1f dB, %.1f dB: %+.1f dB\n", k, at[k], lb, la, lq, lq - lb
      }
      printf "largest drop at an order change: %.1f dB\n", -worst
    }'
