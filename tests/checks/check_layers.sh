#!/usr/bin/env bash
# Checks that includes flow down only and that the core stays free of Qt.
#   check_layers.sh SOURCE_DIR BUILD_DIR
# Layers, bottom up: core; movies; imaging; album; services (what both front ends share and
# that draws nothing); skin; shell (the window); app and cli on top. One folder is one target.
# The Qt-free core is core/, movies/, imaging/, album/ and the plain C++ of services/.
set -uo pipefail
src=$1 build=$2
status=0

# What each folder may include from the project.
declare -A allowed=(
    [core]="core"
    [movies]="core movies"
    [imaging]="core movies imaging"
    [album]="core movies imaging album"
    [services]="core album services"
    [skin]="core skin"
    [shell]="core imaging album services skin shell"
    [cli]="core imaging album services cli"
    [app]="core imaging album services skin shell app"
    [tools]="skin tools"
)
for folder in "${!allowed[@]}"; do
    [ -d "$src/$folder" ] || continue
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -n 's/.*#include "\([^/"]*\)\/.*/\1/p' <<<"$line")
        [ -n "$target" ] || continue
        if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
            echo "layer violation: ${file#"$src"/} includes $target/ (a $folder/ file may include: ${allowed[$folder]})"
            status=1
        fi
    done < <(grep -rn --include='*.h' --include='*.cpp' '#include "' "$src/$folder")
done

# Qt-free sources: no Qt header anywhere in the core, nor in the plain C++ of services/.
qt_free=("$src/core" "$src/movies" "$src/imaging" "$src/album")
# A name that matches no file is an error, not a pass.
for name in settings_file settings_folder queue_file queue_record held_queue_line command_line_path; do
    files=("$src/services/$name".*)
    if [ ! -e "${files[0]}" ]; then
        echo "check_layers.sh names services/$name.*, which matches no file"
        status=1
        continue
    fi
    qt_free+=("${files[@]}")
done
if grep -rln --include='*.h' --include='*.cpp' -E '#include <Q[A-Za-z]' "${qt_free[@]}"; then
    echo "Qt header in the Qt-free core (files above)"
    status=1
fi

# Link lines: the core's test programs load no Qt, the CLI no Qt Gui or Widgets.
check_links() {
    local binary=$1 forbidden=$2
    [ -x "$binary" ] || { echo "missing $binary"; status=1; return; }
    if ldd "$binary" | grep -E "$forbidden"; then
        echo "${binary#"$build"/} links what it must not (above)"
        status=1
    fi
}
check_links "$build/tests/core/core_tests" 'libQt6|libvips|libav'
check_links "$build/tests/movies/movies_tests" 'libQt6|libvips'
check_links "$build/tests/album/album_tests" 'libQt6'
check_links "$build/tests/imaging/imaging_tests" 'libQt6'
check_links "$build/app/quillaby-cli" 'libQt6(Gui|Widgets)'
exit $status
