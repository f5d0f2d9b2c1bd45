#!/usr/bin/env bash
# Validates every shader with glslangValidator, so that code only a permissive driver accepts is caught here.
# Usage: validate_shaders.sh SHADER_DIR EXPANDED_DIR...
# Files with an #include line are checked in their expanded form (the embedded program sources, readable and
# minified).
set -u
status=0
check() {
  if ! out=$(glslangValidator -d -S frag "$1" 2>&1); then
    echo "FAIL $1"; echo "$out" | grep -v '^/'; status=1
  else
    echo "ok   $1"
  fi
}
while IFS= read -r file; do
  # a unit that defines no main is checked by compiling alone (glslang links by default, so -l is not used)
  grep -q '^#include' "$file" || check "$file"
done < <(find "$1" -name '*.frag' | sort)
for dir in "${@:2}"; do
  for file in "$dir"/*.frag; do check "$file"; done
done
exit $status
