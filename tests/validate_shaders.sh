#!/usr/bin/env bash
# Validates every shader with glslangValidator, so that code only a permissive driver accepts is caught here.
# Usage: validate_shaders.sh SHADER_DIR EXPANDED_DIR... [--glsl-es GLSL_ES_DIR]...
# Files with an #include line are checked in their expanded form (the embedded program sources, readable and
# minified). Each GLSL_ES_DIR holds the web build's programs, each one GLSL ES 3.00 source (vantrel-embed
# --glsl-es), readable or minified, checked in the ES profile that their version line names; its library units are
# checked among the expanded ones.
set -u
status=0
check() {
  if ! out=$(glslangValidator -d -S frag "$1" 2>&1); then
    echo "FAIL $1"; echo "$out" | grep -v '^/'; status=1
  else
    echo "ok   $1"
  fi
}
shaderDir=$1
shift
expandedDirs=()
glslEsDirs=()
while [ $# -gt 0 ]; do
  if [ "$1" = --glsl-es ]; then glslEsDirs+=("$2"); shift 2; else expandedDirs+=("$1"); shift; fi
done
while IFS= read -r file; do
  # a unit that defines no main is checked by compiling alone (glslang links by default, so -l is not used)
  grep -q '^#include' "$file" || check "$file"
done < <(find "$shaderDir" -name '*.frag' | sort)
for dir in "${expandedDirs[@]}"; do
  for file in "$dir"/*.frag; do check "$file"; done
done
for glslEsDir in "${glslEsDirs[@]}"; do
  checked=0
  for file in "$glslEsDir"/*.frag; do
    if [ "$(head -n 1 "$file")" = "#version 300 es" ]; then check "$file"; checked=$((checked + 1)); fi
  done
  [ "$checked" -gt 0 ] || { echo "FAIL no GLSL ES program in $glslEsDir"; status=1; }
done
exit $status
