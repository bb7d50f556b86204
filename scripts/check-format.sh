#!/usr/bin/env bash
# Checks that every C++ source and header under src, tests, tools, bench and fuzz is formatted
# as .clang-format says, without changing any file. Lists what differs and exits 1 when anything
# does; exits 77 (a skip for ctest) when clang-format is missing. Reformat with
#   bash scripts/check-format.sh --list | xargs clang-format -i
# Files come from git when the tree is a checkout (tracked and new ones, not ignored ones), and
# from find otherwise (an unpacked source tarball).
set -euo pipefail
cd "$(dirname "$0")/.."
FOLDERS=(src tests tools bench fuzz)

list() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- "${FOLDERS[@]}" |
      grep -zE '\.(cpp|h)$' | while IFS= read -r -d '' f; do [[ -f "$f" ]] && printf '%s\0' "$f"; done
  else
    find "${FOLDERS[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}

if [[ "${1:-}" == "--list" ]]; then
  list | tr '\0' '\n'
  exit 0
fi
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
command -v "$CLANG_FORMAT" >/dev/null || { echo "SKIP: $CLANG_FORMAT is missing (bash scripts/install-deps.sh --test)"; exit 77; }

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(list)
((${#files[@]} > 0)) || { echo "no C++ files found"; exit 1; }
# One clang-format run over all files; it names each file that differs in its warnings.
out=$(printf '%s\0' "${files[@]}" | xargs -0 "$CLANG_FORMAT" --dry-run --Werror 2>&1) && status=0 || status=$?
differ=$(grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: error' <<<"$out" | cut -d: -f1 | sort -u || true)
if [[ -n "$differ" ]]; then
  sed 's/^/not formatted: /' <<<"$differ"
  echo "$(wc -l <<<"$differ") of ${#files[@]} files differ from .clang-format"
  exit 1
fi
# A failure that names no file (a broken .clang-format, an unreadable file) is a failure too.
((status == 0)) || { echo "$out"; exit 1; }
echo "all ${#files[@]} files are formatted"
