#!/usr/bin/env bash
# The whole show in a window on a private X server (Xvfb), the music on
# through SDL's dummy audio driver, under ThreadSanitizer, once drawn with GL
# and once with the CPU picture; then a show whose X server is ended 10 s after its window opened (the display lost, the end handed from
# whichever thread met it to the main thread). Fails on any race report but
# those wholly inside the GL driver: a report is the driver's when, in each
# of its access stacks, the first frame outside the sanitizer's runtime and
# the C library is in one of the GL driver's libraries. The program's own
# frames below the driver (the presenter calling GL) do not make a report
# the program's.
#   tests/tsan_window_show.sh [BUILD_DIR]   (default build-tsan, configured
#                                            with -DTESSALY_TSAN=ON and built)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-tsan}"
if [[ $# -eq 0 ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_TSAN=ON -DTESSALY_BENCH=OFF >/dev/null
  cmake --build "$build" --target tessaly -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null
fi
build="$(cd "$build" && pwd)"
binary="$build/intro/tessaly"
work="$(mktemp -d)"
xvfb=""
cleanup() {
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

gl_driver='(_dri\.so|libgallium|libGLX|libGL\.so|libGLdispatch|libglapi|libEGL|libLLVM|libxcb-glx|libvulkan|lvp_)'
# Reads TSan logs; prints "driver N", and every report that is not the
# driver's, each followed by "project" or "other" (a frame of the program, or
# only of other libraries such as SDL's).
classify() {
  awk -v driver="$gl_driver" -v binary="$binary" -v root="$root" '
    function frame_kind(line) {
      if (line ~ /libtsan|tsan_interceptors|sanitizer_common|libc\.so|libc-|libstdc\+\+/) return "runtime"
      if (line ~ driver) return "driver"
      if (index(line, binary) || index(line, root "/")) return "project"
      return "other"
    }
    function finish() {
      if (!in_report) return
      if (kind == "driver") driver_count++
      else { printf "%s%s\n", text, kind; shown++ }
      in_report = 0
    }
    /^WARNING: ThreadSanitizer:/ { finish(); in_report = 1; text = ""; kind = "driver"; stack = 0 }
    in_report { text = text $0 "\n" }
    in_report && /^  (Write|Read|Previous|Atomic)/ { stack = 1; first = 1; next }
    in_report && /^  [A-Z]/ { stack = 0 }
    in_report && stack && first && /^ +#[0-9]+ / {
      k = frame_kind($0)
      if (k != "runtime") {
        first = 0
        if (k == "project") kind = "project"
        else if (k == "other" && kind == "driver") kind = "other"
      }
    }
    /^SUMMARY: ThreadSanitizer/ { finish() }
    END { finish(); printf "driver %d\n", driver_count + 0 }
  ' "$@"
}

# The classifier must see a race in the program when there is one.
cat >"$work/sample.log" <<EOF
WARNING: ThreadSanitizer: data race (pid=1)
  Write of size 4 at 0x1 by thread T2:
    #0 memcpy ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1 (libtsan.so.2+0x1)
    #1 Presenter::Run() $root/platform/sdl/presenter.cpp:1 ($binary+0x1)

  Previous read of size 4 at 0x1 by main thread:
    #0 <null> <null> (swrast_dri.so+0x1)

SUMMARY: ThreadSanitizer: data race $root/platform/sdl/presenter.cpp:1
WARNING: ThreadSanitizer: data race (pid=1)
  Write of size 1 at 0x2 by thread T3:
    #0 pthread_mutex_destroy ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1 (libtsan.so.2+0x1)
    #1 <null> <null> (swrast_dri.so+0x1)
    #2 GlPicture::Show(int, int, bool) $root/platform/sdl/gl.cpp:1 ($binary+0x1)

  Previous atomic read of size 1 at 0x2 by thread T4:
    #0 <null> <null> (swrast_dri.so+0x2)

SUMMARY: ThreadSanitizer: data race (swrast_dri.so+0x1)
EOF
sample="$(classify "$work/sample.log")"
if [[ "$(grep -c '^project$' <<<"$sample")" -ne 1 ]] || ! grep -q '^driver 1$' <<<"$sample"; then
  echo "tsan window show: the report classifier does not tell the program's races from the driver's"
  exit 1
fi

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "tsan window show: Xvfb did not start"; exit 1; }
display=":$(head -n1 "$work/display")"

# One show: $1 its name, $2 the seconds after which the X server is ended
# (0: never), $3 the renderer (TESSALY_RENDERER), $4 a control script for
# the timeline (TESSALY_CONTROL, may be empty), $5 the clock (TESSALY_CLOCK,
# default real).
show() {
  local name="$1" lose="$2" renderer="$3" control="${4:-}" clock="${5:-real}" dir="$work/$1"
  mkdir -p "$dir"
  cp -r "$root/data/." "$dir/"
  (cd "$dir" && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" BLASTER="A220 I5 D1" \
     SDL_AUDIODRIVER=dummy TESSALY_RENDERER="$renderer" TESSALY_TRACE="$dir/trace.txt" \
     TESSALY_CONTROL="$control" TESSALY_CLOCK="$clock" \
     TSAN_OPTIONS="halt_on_error=0 exitcode=0 second_deadlock_stack=1 log_path=$dir/tsan" \
     timeout -s KILL 300 "$binary" </dev/null >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  local pid=$!
  if [[ "$lose" -gt 0 ]]; then
    # The seconds count from the window's first frame (the show in mode 13),
    # however long a slow machine takes to get there under the sanitizer.
    for _ in $(seq 1200); do
      grep -q '^mode 13' "$dir/trace.txt" 2>/dev/null && break
      sleep 0.1
    done
    sleep "$lose"
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
  fi
  local code=0
  wait "$pid" || code=$?
  if [[ $code -ne 1 ]]; then
    echo "tsan window show ($name): exit code $code (1 expected)"
    cat "$dir/stderr.txt"
    return 1
  fi
  if ! grep -q '^engine StartMusic' "$dir/trace.txt" || ! grep -q '^engine StopMusic' "$dir/trace.txt"; then
    echo "tsan window show ($name): the music did not start and stop"
    return 1
  fi
  if ! grep -q '^flip' "$dir/trace.txt"; then
    echo "tsan window show ($name): no frame was shown"
    cat "$dir/stderr.txt"
    return 1
  fi
  if [[ "$lose" -gt 0 ]] && ! grep -q 'the display was lost' "$dir/stderr.txt"; then
    echo "tsan window show ($name): the lost display was not reported"
    cat "$dir/stderr.txt"
    return 1
  fi
  local found
  found="$(classify "$dir"/tsan.* 2>/dev/null || classify /dev/null)"
  local driver rest
  driver="$(tail -n1 <<<"$found" | cut -d' ' -f2)"
  rest="$(sed '$d' <<<"$found")"
  echo "tsan window show ($name): $(grep -c '^flip' "$dir/trace.txt") flips, music on;" \
       "$driver report(s) wholly inside the GL driver left out"
  if [[ -n "$rest" ]]; then
    echo "$rest"
    echo "tsan window show ($name): races outside the GL driver (above)"
    return 1
  fi
}

show whole-gl 0 gl
show whole-cpu 0 cpu
# The timeline's threads: the music mixed by a worker while a seek replays,
# the device's own thread, the presenter; seeks back and forth, a pause with
# steps, slow motion and a chapter, on the virtual clock so that it is quick.
show seeks-cpu 0 cpu "300:pause,300:step,300:step,300:resume,600:seek:2000,700:seek:500,800:speed:1/2,900:speed:1,\
1000:chapter:ripple,1200:seek:2900,1300:back,1300:resume" virtual
# Last: it ends the X server.
show lost-gl 10 gl
echo "tsan window show: clean"
