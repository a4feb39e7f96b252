#!/usr/bin/env bash
# Runs a command (the test command's ctest) as one test run.  The test
# programs that it starts make their folders (platform/testsupport/testenv.cpp)
# in one folder of the run's, and so does what else puts files in the
# temporary folder; that folder goes when the command ends, whatever ended
# it, and with it what a test program left that was killed at its time
# limit (a SIGKILL, which no exit handler survives).  Before the run, the
# folders of earlier runs that were killed themselves are removed: only a
# folder of this user's that no other user can write in, holding the mark
# its run wrote there, whose process has ended.
#
#   test-run.sh COMMAND [ARGS...]        ends with the command's status
#
# The run's folder is made in memory (/dev/shm) where that has 1 GiB free,
# for the reason testenv.cpp gives, else in the temporary folder;
# VY_TEST_RUNS_FOLDER names another place (the tests of this script).
set -euo pipefail

# When process $1 started, in clock ticks after the boot: the 22nd field of
# its stat, counted after its name (which may hold anything); nothing when
# no such process runs.
start_of() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  local -a fields
  read -r -a fields <<<"${stat##*) }"
  echo "${fields[19]}"
}

# Removes the folders in $1 that earlier runs left that are gone.  The
# folder is this user's and no link (in a folder such as /dev/shm, where
# everyone makes files, no one else may rename or remove it), no one else
# may write in it, so its mark was written by a run of this user's; that
# run's process (its id and start) no longer runs.  rm follows no link.
remove_ended_runs() {
  local folder mark pid start
  for folder in "$1"/vytestrun-*; do
    [[ -d $folder && ! -L $folder && -O $folder ]] || continue
    (((8#$(stat -c %a -- "$folder") & 8#022) == 0)) || continue
    mark=$folder/run
    [[ -f $mark && ! -L $mark && -O $mark ]] || continue
    read -r pid start <"$mark" || continue
    [[ $pid =~ ^[0-9]+$ && $start =~ ^[0-9]+$ ]] || continue
    [[ $(start_of "$pid") == "$start" ]] && continue
    rm -rf --one-file-system -- "$folder"
  done
}

# Whether /dev/shm is a file system in memory that this user can write in
# with 1 GiB free.
memory_has_room() {
  [[ $(stat -f -c %T /dev/shm 2>/dev/null) == tmpfs && -w /dev/shm && -x /dev/shm ]] &&
    (($(df --output=avail -B1 /dev/shm | tail -n 1) >= 1 << 30))
}

if [[ -n ${VY_TEST_RUNS_FOLDER:-} ]]; then
  place=$VY_TEST_RUNS_FOLDER
  remove_ended_runs "$place"
else
  place=${TMPDIR:-/tmp}
  memory_has_room && place=/dev/shm
  remove_ended_runs /dev/shm
  remove_ended_runs "${TMPDIR:-/tmp}"
fi

run=$(mktemp -d "$place/vytestrun-XXXXXX")
trap 'rm -rf --one-file-system -- "$run"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
echo "$$ $(start_of $$)" >"$run/run"
mkdir "$run/temp"
# The tests' ordinary users pass through it to what they are named.
chmod 711 "$run"

status=0
VY_TEST_ROOTS=$run TMPDIR=$run/temp "$@" || status=$?
exit "$status"
