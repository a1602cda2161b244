#!/usr/bin/env bash
# Compiler and linker launcher of a build made only for the compiler's checks (TESSALY_CHECK_ONLY):
# each source goes through every check of the compiler, errors and warnings alike, but no code is
# made; the build's objects are empty ones, its programs and libraries empty files. Precompiled
# headers are made as usual, since the sources read them.
#   check_only.sh compile <compiler> <arguments...>
#   check_only.sh link <linker> <arguments...>
set -euo pipefail
mode=$1
shift
output=
header=
previous=
for argument in "$@"; do
  [ "$previous" = -o ] && output=$argument
  case $argument in c++-header | c-header) header=1 ;; esac
  previous=$argument
done
if [ "$mode" = link ]; then
  : >"$output"
  exit 0
fi
if [ -n "$header" ] || [ -z "$output" ]; then
  exec "$@"
fi
checked=()
skip=
for argument in "$@"; do
  if [ -n "$skip" ]; then skip=; continue; fi
  case $argument in
    -o) skip=1 ;;
    -c) checked+=(-fsyntax-only) ;;
    *) checked+=("$argument") ;;
  esac
done
"${checked[@]}"
# An object of nothing, so that archives are made as usual.
echo | "$1" -x c -c - -o "$output"
