#!/usr/bin/env bash
# Checks that C++ sources follow the repository's .clang-format (clang-format 14, Debian's) and names each
# file that does not, with the command that formats it.
#   scripts/format-check.sh            every tracked source (about 5 s on two cores; what CI runs)
#   scripts/format-check.sh <commit>   only the sources changed since <commit>
# Code between "// clang-format off" and "// clang-format on" (generated tables) is left as written.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h')
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[ ${#files[@]} -eq 0 ] && exit 0

# One clang-format per batch of files: its warnings name each file that differs.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 64 -P "$(nproc)" "$format" --dry-run 2>&1 | sed -n 's/^\([^ :]*\):[0-9]*:[0-9]*: .*code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'Not formatted as .clang-format asks:\n' >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  printf 'Format them with: %s -i %s\n' "$format" "${unformatted[*]}" >&2
  exit 1
fi
echo "Formatted as .clang-format asks: ${#files[@]} files"
