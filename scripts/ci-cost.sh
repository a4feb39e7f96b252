#!/usr/bin/env bash
# Measures what the test command costs from a clean clone: CPU time (user +
# system, children included) and wall time of configure, build and test, and
# the twenty slowest compile units and test programs.
#
#   scripts/ci-cost.sh [-c empty|off] [-a] [-r REV] [OUT_DIR] [CPUS]
#   e.g. scripts/ci-cost.sh /tmp/cost 0,1
#
# -c empty  (the default) ccache, when installed, starts from an empty cache
#           of its own and no configuration file, as on a fresh machine image
#           whose install step has just installed it;
# -c off    ccache is disabled;
# -a        afterwards, the build folder is removed and everything is built
#           again from the cache the first build filled ("rebuild");
# -r REV    clones that revision instead of the committed HEAD.
# CPUS pins every step to those processors (taskset), as on a small machine.
set -euo pipefail
cd "$(dirname "$0")/.."

cache=empty
again=false
rev=HEAD
while getopts "c:ar:" opt; do
  case $opt in
    c) cache=$OPTARG ;;
    a) again=true ;;
    r) rev=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
case $cache in empty | off) ;; *) echo "-c takes empty or off" >&2; exit 2 ;; esac

out=${1:-/tmp/vy-ci-cost}
cpus=${2:-}
scripts/install-deps.sh
rm -rf "$out"
mkdir -p "$out"
git clone -q --no-checkout . "$out/repo"
git -C "$out/repo" checkout -q --detach "$(git rev-parse "$rev")"

pin=()
jobs=$(nproc)
if [ -n "$cpus" ]; then
  pin=(taskset -c "$cpus")
  jobs=$(taskset -c "$cpus" nproc)
fi

# Whatever ccache settings this shell has are not a fresh machine's.
while read -r name; do unset "$name"; done < <(compgen -e | grep '^CCACHE_' || true)
if [ "$cache" = off ]; then
  export CCACHE_DISABLE=1
else
  export CCACHE_DIR=$out/ccache CCACHE_CONFIGPATH=$out/ccache.conf
  mkdir -p "$CCACHE_DIR"
  : >"$CCACHE_CONFIGPATH"
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$out/repo/scripts/lsan.supp:print_suppressions=0

# The machine's load while it runs (a shared machine inflates the figures).
while sleep 15; do cut -d' ' -f1 /proc/loadavg; done >"$out/load" &
sampler=$!
trap 'kill "$sampler" 2>/dev/null || true' EXIT

# Runs one step, appending "name wall user system" (seconds) to the times.
step() {
  local name=$1 TIMEFORMAT="$1 %R %U %S" code=0
  shift
  { time "${pin[@]}" "$@" >"$out/$name.log" 2>&1 || code=$?; } 2>>"$out/times"
  return $code
}

# The configure options of scripts/test.sh, copied: keep the two alike.
build=$out/repo/build
configure=(cmake -S "$out/repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_COMPILER=clang++
           -DVY_UNITY_BUILD=ON -DVY_BUILD_BENCHMARKS=OFF)
step configure "${configure[@]}"
step build cmake --build "$build" -j "$jobs"
status=0
step test ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE 'long|isolation' || status=$?
cp "$build/.ninja_log" "$out/ninja_log"
ccache_stats() {
  [ "$cache" = off ] || ! command -v ccache >/dev/null || { echo "ccache after the $1"; ccache -s; echo; }
}
ccache_stats build >"$out/ccache.txt"
if $again; then
  rm -rf "$build"
  [ "$cache" = off ] || ccache -z >/dev/null 2>&1 || true
  step reconfigure "${configure[@]}"
  step rebuild cmake --build "$build" -j "$jobs"
  ccache_stats rebuild >>"$out/ccache.txt"
fi

# "head" closes its pipe early, which pipefail would count as a failure.
set +o pipefail
{
  echo "revision $(git -C "$out/repo" rev-parse --short HEAD), ccache $cache, $jobs jobs on $(nproc) cores," \
       "mean load average while it ran: $(awk '{s += $1} END {printf "%.1f", NR ? s / NR : 0}' "$out/load")"
  printf '%-11s %10s %10s\n' step wall-min cpu-min
  awk '{printf "%-11s %10.1f %10.1f\n", $1, $2 / 60, ($3 + $4) / 60}
       $1 ~ /^(configure|build|test)$/ {w += $2; c += $3 + $4}
       END {printf "%-11s %10.1f %10.1f\n", "total", w / 60, c / 60}' "$out/times"
  echo
  cat "$out/ccache.txt"
  echo "slowest compile units (s)"
  awk 'NR > 1 {printf "%8.1f %s\n", ($2 - $1) / 1000, $4}' "$out/ninja_log" | sort -rn | head -20
  echo
  echo "slowest test programs (s)"
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$out/test.log" | sort -rn | head -20
} | tee "$out/summary.txt"
exit $status
