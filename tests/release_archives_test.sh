#!/usr/bin/env bash
# The release's archives are the same bytes however their files were made: the same files with other times,
# modes of another umask, in another order and folder give the same zip and .tar.gz, whose entries are sorted,
# timed at SOURCE_DATE_EPOCH, owned by 0 without names, and 644 or 755.
# Usage: release_archives_test.sh SOURCE_DIR
set -euo pipefail
pack=$1/scripts/release/pack.py
work=$(mktemp -d /tmp/vantrel-archives.XXXXXX)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1767222000 # 2025-12-31 23:00:00 UTC
fail() { echo "FAIL: $*"; exit 1; }

make() { # make DIR UMASK TIME: the same three files
  mkdir -p "$1"
  (umask "$2"; printf 'text\n' >"$1/b.txt"; printf '#!/bin/sh\n' >"$1/a-program"; chmod +x "$1/a-program"
   head -c 5000 /dev/zero >"$1/c.bin")
  touch -d "$3" "$1"/*
}
make "$work/one" 022 "2001-01-01 10:00"
make "$work/other/folder" 077 "2030-06-01 12:34:56"
for kind in zip tar.gz; do
  folder=()
  [ "$kind" = zip ] || folder=(--folder vantrel-test)
  "$pack" "$work/one.$kind" "${folder[@]}" "$work/one"/{b.txt,a-program,c.bin}
  "$pack" "$work/other.$kind" "${folder[@]}" "$work/other/folder"/{c.bin,b.txt,a-program}
  cmp "$work/one.$kind" "$work/other.$kind" || fail "the two .$kind differ"
done
listing=$(tar -tvzf "$work/one.tar.gz" --utc --numeric-owner)
expected="drwxr-xr-x 0/0 0 2025-12-31 23:00 vantrel-test/
-rwxr-xr-x 0/0 10 2025-12-31 23:00 vantrel-test/a-program
-rw-r--r-- 0/0 5 2025-12-31 23:00 vantrel-test/b.txt
-rw-r--r-- 0/0 5000 2025-12-31 23:00 vantrel-test/c.bin"
[ "$(tr -s ' ' <<<"$listing")" = "$expected" ] || fail "the tar lists
$listing"
zipListing=$(TZ=UTC zipinfo "$work/one.zip" | sed -n 's/^\([-rwx]*\) .* \([0-9]*-[A-Za-z]*-[0-9]*\) \([0-9:]*\) \(.*\)$/\1 \2 \3 \4/p')
expected="-rwxr-xr-x 25-Dec-31 23:00 a-program
-rw-r--r-- 25-Dec-31 23:00 b.txt
-rw-r--r-- 25-Dec-31 23:00 c.bin"
[ "$zipListing" = "$expected" ] || fail "the zip lists
$zipListing"
echo "same archives from files of other times, modes and order"
