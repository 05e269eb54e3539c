#!/usr/bin/env bash
# Checks every tracked C++ file against the repository's .clang-format (clang-format 14); lists the
# files that differ and fails. To mend them: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format.sh: clang-format 14 is not installed (Debian: apt-get install clang-format)" >&2
  exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
if ! "$format" --dry-run -Werror --style=file "${files[@]}"; then
  echo "check-format.sh: the files above differ from .clang-format; run clang-format -i on them" >&2
  exit 1
fi
echo "check-format.sh: ${#files[@]} files formatted as .clang-format says"
