#!/usr/bin/env bash
# Measures what the test command costs from a clean clone: CPU time (user +
# system, children included) and wall time of configure, build and test, and
# the twenty slowest compile units and test programs.
#
#   scripts/ci-cost.sh [OUT_DIR] [CPUS]     e.g. scripts/ci-cost.sh /tmp/cost 0,1
#
# CPUS pins every step to those processors (taskset), as on a small machine.
# The clone is of the committed HEAD; ccache is off, as on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-/tmp/vy-ci-cost}
cpus=${2:-}
scripts/install-deps.sh
rm -rf "$out"
mkdir -p "$out"
git clone -q . "$out/repo"

pin=()
jobs=$(nproc)
if [ -n "$cpus" ]; then
  pin=(taskset -c "$cpus")
  jobs=$(taskset -c "$cpus" nproc)
fi

export CCACHE_DISABLE=1 QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$out/repo/scripts/lsan.supp:print_suppressions=0

# Runs one step, appending "name wall user system" (seconds) to the times.
step() {
  local name=$1 TIMEFORMAT="$1 %R %U %S" code=0
  shift
  { time "${pin[@]}" "$@" >"$out/$name.log" 2>&1 || code=$?; } 2>>"$out/times"
  return $code
}

build=$out/repo/build
step configure cmake -S "$out/repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_COMPILER=clang++ -DVY_UNITY_BUILD=ON -DVY_BUILD_BENCHMARKS=OFF
step build cmake --build "$build" -j "$jobs"
status=0
step test ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE 'long|isolation' || status=$?

# "head" closes its pipe early, which pipefail would count as a failure.
set +o pipefail
{
  printf '%-10s %10s %10s\n' step wall-min cpu-min
  awk '{printf "%-10s %10.1f %10.1f\n", $1, $2 / 60, ($3 + $4) / 60; w += $2; c += $3 + $4}
       END {printf "%-10s %10.1f %10.1f\n", "total", w / 60, c / 60}' "$out/times"
  echo
  echo "slowest compile units (s)"
  awk 'NR > 1 {printf "%8.1f %s\n", ($2 - $1) / 1000, $4}' "$build/.ninja_log" | sort -rn | head -20
  echo
  echo "slowest test programs (s)"
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$out/test.log" | sort -rn | head -20
} | tee "$out/summary.txt"
exit $status
