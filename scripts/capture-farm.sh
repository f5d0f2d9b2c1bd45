#!/usr/bin/env bash
# A capture split into segments that GNU parallel renders, here or on other machines over ssh, joined here
# into the file a single `vantrel-render video` run of the span makes.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: scripts/capture-farm.sh --out FILE [--from T0] [--to T1] [--piece SECONDS] [--jobs N]
                               [--sshlogin LOGIN]... [--render PATH] [-- VIDEO-OPTIONS]
  --out FILE       the capture (as vantrel-render video --out)
  --from, --to     its span in seconds (default the whole demo)
  --piece S        seconds of demo per segment (default 10): a job each
  --jobs N         segments each machine renders at once (default 1: one uses every core)
  --sshlogin L     a machine to render on, as GNU parallel takes it (user@host, or : for this one); each
                   needs the Linux package (vantrel-render at the --render path) and ffmpeg. Without it,
                   only this machine renders.
  --render PATH    vantrel-render, at this path on every machine (default the tree's build/vantrel-render)
  VIDEO-OPTIONS    --fps, --size, --fsaa, --scene, --mute for every segment; --sound for the join
Segments go to a folder beside FILE and are removed once FILE is made.
Exit codes: 0 done; 2 a bad argument; 1 a failure while working.
TEXT
}
bad() { echo "capture-farm: $1 (see --help)" >&2; exit 2; }

out="" from=0 to="" piece=10 jobs=1 render="$(cd "$(dirname "$0")/.." && pwd)/build/vantrel-render"
logins=() drawing=() sound=()
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) usage; exit 0 ;;
    --out|--from|--to|--piece|--jobs|--sshlogin|--render) [ $# -ge 2 ] || bad "$1 needs a value" ;;&
    --out) out=$2; shift 2 ;;
    --from) from=$2; shift 2 ;;
    --to) to=$2; shift 2 ;;
    --piece) piece=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --sshlogin) logins+=(--sshlogin "$2"); shift 2 ;;
    --render) render=$2; shift 2 ;;
    --) shift; break ;;
    *) bad "unknown argument $1" ;;
  esac
done
while [ $# -gt 0 ]; do
  case $1 in
    --fps|--size|--fsaa|--scene) [ $# -ge 2 ] || bad "$1 needs a value"; drawing+=("$1" "$2"); shift 2 ;;
    --mute) drawing+=("$1"); shift ;;
    --sound) [ $# -ge 2 ] || bad "$1 needs a value"; sound=("$1" "$2"); shift 2 ;;
    *) bad "$1 is not a video option a segment takes" ;;
  esac
done
[ -n "$out" ] || bad "--out is required"
number='^[0-9]+(\.[0-9]+)?$'
[[ $from =~ $number ]] || bad "--from must be a number of seconds"
[[ -z $to || $to =~ $number ]] || bad "--to must be a number of seconds"
[[ $piece =~ $number ]] && awk -v p="$piece" 'BEGIN {exit !(p > 0)}' || bad "--piece must be a number above 0"
[[ $jobs =~ ^[1-9][0-9]*$ ]] || bad "--jobs must be a whole number from 1"
command -v parallel >/dev/null || { echo "capture-farm: GNU parallel is not installed (apt-get install parallel)" >&2; exit 1; }
[[ $render == */* && $render != /* ]] && render=$PWD/$render # the jobs run in another folder
command -v "$render" >/dev/null || bad "no vantrel-render at $render (build it, or give --render)"
if [ -z "$to" ]; then # the demo's end, as the renderer states it
  to=$("$render" --help | sed -n 's/.*the span of a video in seconds (default 0 to \([0-9.]*\)).*/\1/p')
fi

# The spans FROM TO, one a line; the last one ends at --to.
spans=$(awk -v from="$from" -v to="$to" -v piece="$piece" 'BEGIN {
  for (start = from; start < to - 1e-9; start = end) {
    end = start + piece; if (end > to - 1e-9) end = to
    printf "%.6f %.6f\n", start, end
  }}')
[ -n "$spans" ] || bad "the span from $from to $to holds no time"

work=$(mktemp -d "$out.segments.XXXXXX") || { echo "capture-farm: cannot make a folder beside $out" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
# Each job runs in $work, on another machine in the same folder under its home (made when missing); --return
# brings the segment made there back into $work and --cleanup removes it there.
remote=()
[ ${#logins[@]} -eq 0 ] || remote=("${logins[@]}" --workdir . --return 'segment-{#}.mkv' --cleanup)
(cd "$work" && parallel --jobs "$jobs" "${remote[@]}" --halt now,fail=1 --colsep ' ' -q \
   "$render" video --segment --from '{1}' --to '{2}' "${drawing[@]}" --out 'segment-{#}.mkv' <<<"$spans") ||
  { echo "capture-farm: a segment failed (see the messages above); $out was not written" >&2; exit 1; }
"$render" join --from "$from" --to "$to" "${sound[@]}" --out "$out" "$work"/segment-*.mkv
