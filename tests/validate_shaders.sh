#!/usr/bin/env bash
# Validates every shader with glslangValidator, so that code only a permissive driver accepts is caught here.
# Usage: validate_shaders.sh SHADER_DIR EXPANDED_DIR [GLSL_ES_DIR]
# Files with an #include line are checked in their expanded form (the embedded program sources). GLSL_ES_DIR
# holds the web build's programs, each one GLSL ES 3.00 source (vantrel-embed --glsl-es), checked in the ES
# profile that their version line names.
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
for file in "$2"/*.frag; do check "$file"; done
if [ -n "${3:-}" ]; then
  checked=0
  for file in "$3"/*.frag; do
    if [ "$(head -n 1 "$file")" = "#version 300 es" ]; then check "$file"; checked=$((checked + 1)); fi
  done
  [ "$checked" -gt 0 ] || { echo "FAIL no GLSL ES program in $3"; status=1; }
fi
exit $status
