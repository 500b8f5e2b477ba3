#!/usr/bin/env bash
# Fails when a product or test source file is not as clang-format (with the repo's .clang-format)
# would write it.   check_format.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 2
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 1; }
mapfile -t files < <(git ls-files -- 'core/*.[ch]*' 'album/*.[ch]*' 'imaging/*.[ch]*' 'shell/*.[ch]*' \
    'skin/*.[ch]*' 'cli/*.[ch]*' 'app/*.[ch]*' 'tools/*.[ch]*' 'bench/*.cpp' 'fuzz/*.cpp' 'tests/*.cpp' 'tests/*.h' 2>/dev/null |
    grep -E '\.(h|cpp)$')
[ ${#files[@]} -gt 0 ] || { echo "no sources found"; exit 1; }
unclean=$(clang-format --dry-run --Werror "${files[@]}" 2>&1 | grep -oE '^[^ :]+:[0-9]+:[0-9]+: error' |
    cut -d: -f1 | sort -u)
[ -z "$unclean" ] && exit 0
printf 'not clang-format clean: %s\n' $unclean
exit 1
